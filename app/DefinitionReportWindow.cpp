/*
 * Shows every definition file in a four-column tree, rebuilt from the examine callback at
 * construction and on 再確認. Each row carries its DefinitionState as an int in a hidden role on
 * column 0. The only-unlisted check box reads that role to hide rows, so filtering never examines
 * the files again. refresh always ends by reapplying the filter, so a recheck keeps the box's
 * choice.
 */
#include "app/DefinitionReportWindow.h"

#include "platform/CodePage.h"
#include "platform/Guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The role holding a row's state; compared as int against DefinitionState::Listed.
constexpr int StateRole = Qt::UserRole + 1;

QTreeWidgetItem* newRow(const DefinitionReportLine& line)
{
    auto* row = new QTreeWidgetItem(QStringList{toDisplay(line.fileName),
        QString::fromStdString(definitionStateText(line.state)), toDisplay(line.title), toDisplay(line.detail)});
    row->setData(0, StateRole, static_cast<int>(line.state));
    return row;
}

}  // namespace

DefinitionReportWindow::DefinitionReportWindow(QWidget* owner, Examine examine)
    : QDialog(owner), examine_(std::move(examine))
{
    setObjectName(QStringLiteral("DefinitionReportWindow"));
    setWindowTitle(QStringLiteral("定義ファイルの確認"));
    resize(760, 420);

    summary = new QLabel;
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    files = new QTreeWidget;
    files->setObjectName(QStringLiteral("files"));
    files->setAccessibleName(QStringLiteral("定義ファイルの一覧"));
    files->setHeaderLabels(
        {QStringLiteral("ファイル"), QStringLiteral("状態"), QStringLiteral("タイトル"), QStringLiteral("詳しく")});
    files->setRootIsDecorated(false);
    files->setUniformRowHeights(true);  // thousands of rows stay quick to lay out
    files->setAlternatingRowColors(true);
    files->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files->header()->setStretchLastSection(true);

    onlyUnlisted = new QCheckBox(QStringLiteral("一覧に出ていないファイルだけ表示(&U)"));
    onlyUnlisted->setObjectName(QStringLiteral("onlyUnlisted"));
    recheck = new QPushButton(QStringLiteral("再確認(&R)"));
    recheck->setObjectName(QStringLiteral("recheck"));
    recheck->setAutoDefault(false);
    close = new QPushButton(QStringLiteral("閉じる(&C)"));
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(onlyUnlisted);
    buttons->addStretch(1);
    buttons->addWidget(recheck);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addWidget(summary);
    column->addWidget(files, 1);
    column->addLayout(buttons);

    connect(onlyUnlisted, &QCheckBox::toggled, this, [this] { showOnlyUnlisted(); });
    // A recheck's error goes through guarded, while the constructor's first refresh lets its error
    // reach the caller.
    connect(recheck, &QPushButton::clicked, this, [this] { guarded([this] { refresh(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    refresh();
    files->setFocus();
}

void DefinitionReportWindow::refresh()
{
    // Examined before the tree is cleared, so an exception leaves the old rows in place.
    const std::vector<DefinitionReportLine> report = examine_();
    QList<QTreeWidgetItem*> rows;
    // Rows are collected first and added in one call rather than inserted one at a time.
    rows.reserve(static_cast<qsizetype>(report.size()));
    int listed = 0;
    for (const DefinitionReportLine& line : report) {
        rows.append(newRow(line));
        // Counts Listed rows for the summary: 120 files of which 95 are Listed read "120 個のうち…95
        // 本".
        listed += line.state == DefinitionState::Listed ? 1 : 0;
    }
    files->clear();
    files->addTopLevelItems(rows);
    // Only the first three columns fit their content; the detail column stretches as the last
    // section.
    for (int column = 0; column < 3; ++column)
        files->resizeColumnToContents(column);
    if (!rows.isEmpty())
        files->setCurrentItem(rows.front());
    summary->setText(QStringLiteral("DataFile の定義ファイル %1 個のうち、一覧に出ているゲームは %2 本です。")
                         .arg(report.size())
                         .arg(listed));
    summary->setAccessibleName(summary->text());
    // Reapplied because the new rows start visible whatever the check box says.
    showOnlyUnlisted();
}

void DefinitionReportWindow::showOnlyUnlisted()
{
    const bool only = onlyUnlisted->isChecked();
    for (int i = 0; i < files->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = files->topLevelItem(i);
        // A row hides only when the box is checked and its state is Listed; unchecking shows every
        // row again.
        row->setHidden(only && row->data(0, StateRole).toInt() == static_cast<int>(DefinitionState::Listed));
    }
}

}  // namespace vesk
