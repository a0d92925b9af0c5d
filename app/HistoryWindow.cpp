/*
 * Builds the history dialog: a game box filled from historyTitles, a list of that game's archives
 * from listHistory, and buttons that restore one archive after a yes/no question. Each game change
 * reloads entries_, whose order matches the list rows, so a row index selects its HistoryEntry
 * directly. The restore itself is the HistoryRestorer passed in; afterwards the window reloads and
 * reports through completionNotice. ShowModal goes through a replaceable runner that runs exec()
 * by default.
 */
#include "app/HistoryWindow.h"

#include "app/CompletionNotice.h"
#include "app/HistoryText.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Guard.h"
#include "platform/WindowFont.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

QPushButton* newButton(const char* name, const char* caption, const char* accessibleName)
{
    auto* button = new QPushButton(QString::fromUtf8(caption));
    button->setObjectName(QString::fromUtf8(name));
    button->setAccessibleName(QString::fromUtf8(accessibleName));
    // Enter in the list must not restore by surprise.
    button->setAutoDefault(false);
    return button;
}

HistoryWindowRunner& currentRunner()
{
    // A function-local static, created on first use and shared by every window; the default runs a
    // nested event loop through exec().
    static HistoryWindowRunner runner = [](THistoryForm& window) { window.exec(); };
    return runner;
}

QString filesText(int files)
{
    // A negative count marks an archive whose files could not be read.
    return files < 0 ? QString::fromUtf8("読めません") : QString::number(files);
}

}  // namespace

THistoryForm::THistoryForm(
    QWidget* owner, Archiver& archiver, std::string backupFolder, const std::string& title, HistoryRestorer restore)
    : QDialog(owner), archiver_(archiver), backupFolder_(std::move(backupFolder)), restore_(std::move(restore))
{
    setObjectName(QStringLiteral("HistoryForm"));
    setWindowTitle(QString::fromUtf8("履歴"));
    setFont(windowFont());
    buildLayout();

    std::vector<std::string> titles = historyTitles(backupFolder_);
    // A requested title with no history yet is put first, so the box can still show it, with an
    // empty list.
    if (!title.empty() && std::find(titles.begin(), titles.end(), title) == titles.end())
        titles.insert(titles.begin(), title);
    for (const std::string& each : titles)
        GameBox->addItem(toDisplay(each), QByteArray(each.data(), static_cast<qsizetype>(each.size())));
    const auto at = std::find(titles.begin(), titles.end(), title);
    // Without a match, for example an empty title, the first game is shown.
    GameBox->setCurrentIndex(at == titles.end() ? 0 : static_cast<int>(at - titles.begin()));

    // Connected after the box is filled, so filling it triggers no reload before LoadHistory runs
    // below.
    connect(GameBox, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { GameBoxChange(GameBox); }); });
    connect(HistoryList, &QTreeWidget::currentItemChanged, this,
        [this] { guarded([this] { HistoryListChange(HistoryList); }); });
    connect(
        RestoreButton, &QPushButton::clicked, this, [this] { guarded([this] { RestoreButtonClick(RestoreButton); }); });
    connect(UndoButton, &QPushButton::clicked, this, [this] { guarded([this] { UndoButtonClick(UndoButton); }); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);

    LoadHistory();
    HistoryList->setFocus();
}

void THistoryForm::buildLayout()
{
    auto* column = new QVBoxLayout(this);

    GameLabel = new QLabel(QString::fromUtf8("ゲーム(&G)："));
    GameBox = new QComboBox;
    GameBox->setObjectName(QStringLiteral("GameBox"));
    GameBox->setAccessibleName(QString::fromUtf8("ゲーム"));
    GameLabel->setBuddy(GameBox);
    auto* gameRow = new QHBoxLayout;
    gameRow->addWidget(GameLabel);
    gameRow->addWidget(GameBox, 1);
    column->addLayout(gameRow);

    ListLabel = new QLabel(QString::fromUtf8("書庫(&L)：新しいものから。いちばん上が今のバックアップです"));
    HistoryList = new QTreeWidget;
    HistoryList->setObjectName(QStringLiteral("HistoryList"));
    HistoryList->setAccessibleName(QString::fromUtf8("書庫の一覧"));
    HistoryList->setRootIsDecorated(false);
    HistoryList->setUniformRowHeights(true);
    HistoryList->setSelectionMode(QAbstractItemView::SingleSelection);
    HistoryList->setHeaderLabels({QString::fromUtf8("日時"), QString::fromUtf8("種類"), QString::fromUtf8("サイズ"),
        QString::fromUtf8("ファイル数")});
    HistoryList->header()->setStretchLastSection(false);
    // Every column sizes to its content and none stretches, so date, kind, size and count stay
    // readable.
    HistoryList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ListLabel->setBuddy(HistoryList);
    column->addWidget(ListLabel);
    column->addWidget(HistoryList, 1);

    PathLabel = new QLabel;
    PathLabel->setObjectName(QStringLiteral("PathLabel"));
    PathLabel->setWordWrap(true);
    PathLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(PathLabel);

    RestoreButton = newButton("RestoreButton", "リストア(&R)", "選んだ書庫をリストア");
    UndoButton = newButton("UndoButton", "元に戻す(&U)", "最後のリストアを元に戻す");
    CloseButton = newButton("CloseButton", "閉じる(&C)", "閉じる");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RestoreButton);
    buttons->addWidget(UndoButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    column->addLayout(buttons);

    resize(560, 380);
}

HistoryWindowRunner setHistoryWindowRunner(HistoryWindowRunner runner)
{
    // swap installs the new runner and leaves the previous one in runner, which is returned so the
    // caller can put it back.
    std::swap(currentRunner(), runner);
    return runner;
}

void THistoryForm::ShowModal()
{
    currentRunner()(*this);
}

std::string THistoryForm::shownTitle() const
{
    // Empty when the box holds no games, because currentData is then an invalid variant.
    const QByteArray bytes = GameBox->currentData(Qt::UserRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void THistoryForm::LoadHistory()
{
    HistoryList->clear();
    // With no game shown, listHistory is not called and the list stays empty.
    entries_ = shownTitle().empty() ? std::vector<HistoryEntry>{} : listHistory(archiver_, backupFolder_, shownTitle());
    for (const HistoryEntry& entry : entries_) {
        auto* item = new QTreeWidgetItem(HistoryList,
            {toDisplay(displayTime(entry.time)), toDisplay(kindText(entry.kind)), toDisplay(displaySize(entry.size)),
                filesText(entry.files)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    if (!entries_.empty())
        HistoryList->setCurrentItem(HistoryList->topLevelItem(0));
    // Undo is enabled only when some listed archive is a safety copy.
    UndoButton->setEnabled(std::any_of(entries_.begin(), entries_.end(),
        [](const HistoryEntry& entry) { return entry.kind == HistoryKind::SafetyCopy; }));
    // Called directly so the restore button and the path text follow the new list in every case,
    // an empty list included.
    HistoryListChange(HistoryList);
}

void THistoryForm::GameBoxChange(QObject*)
{
    LoadHistory();
}

void THistoryForm::HistoryListChange(QObject*)
{
    // -1 when nothing is current; otherwise the row index is also the index into entries_.
    const int row = HistoryList->currentItem() ? HistoryList->indexOfTopLevelItem(HistoryList->currentItem()) : -1;
    RestoreButton->setEnabled(row >= 0);
    PathLabel->setText(row >= 0 ? toDisplay(entries_[static_cast<std::size_t>(row)].path())
                                : QString::fromUtf8("このゲームの書庫はありません"));
}

void THistoryForm::RestoreButtonClick(QObject*)
{
    const int row = HistoryList->currentItem() ? HistoryList->indexOfTopLevelItem(HistoryList->currentItem()) : -1;
    if (row < 0)
        return;
    // Copied because restoreEntry reloads entries_, which would leave a reference into the old
    // vector dangling.
    const HistoryEntry entry = entries_[static_cast<std::size_t>(row)];
    restoreEntry(entry, restoreQuestion(shownTitle(), entry));
}

void THistoryForm::UndoButtonClick(QObject*)
{
    // The list runs newest first, so the first safety copy found is the newest.
    const auto copy = std::find_if(entries_.begin(), entries_.end(),
        [](const HistoryEntry& entry) { return entry.kind == HistoryKind::SafetyCopy; });
    if (copy == entries_.end())
        return;
    // Copied for the same reason as in RestoreButtonClick: the reload replaces entries_.
    const HistoryEntry entry = *copy;
    restoreEntry(entry, undoQuestion(shownTitle(), entry));
}

void THistoryForm::restoreEntry(const HistoryEntry& entry, const std::string& question)
{
    // Only IdNo stops here; any other answer goes ahead.
    if (application().MessageBox(question, application().title(), MbYesNo) == IdNo)
        return;
    const OperationResult result = restore_(entry, this);
    // The keyboard comes back here once the progress window has gone.
    activateWindow();
    // Reloaded so the list shows what the restore left on disk; this also resets both buttons.
    LoadHistory();
    HistoryList->setFocus();
    const Notice notice = completionNotice("リストア終了しました", result);
    application().MessageBox(notice.text, application().title(), notice.flags);
}

}  // namespace vesk
