/*
 * Tests the Qt message boxes that createQtMessageBox builds from a text, a caption and a flags
 * value, and the Japanese setup of Qt's own texts and the window font. The fixture makes one
 * QApplication for the whole suite, since widgets need one, and deletes it after the last test.
 * Keys are sent to a box as events, so no user or window manager is involved. resultOf reads the
 * answer a box was closed with.
 */
#include "platform/MessageBox.h"
#include "platform/Application.h"
#include "platform/HelpViewer.h"
#include "platform/WindowFont.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The boxes need the toolkit, for these tests only.
class QtMessageBox : public testing::Test {
protected:
    // QApplication keeps references to argc and argv for its whole life, so they are static
    // members rather than locals.
    static void SetUpTestSuite() { toolkit = new QApplication(argc, argv); }
    static void TearDownTestSuite()
    {
        delete toolkit;
        toolkit = nullptr;
    }

private:
    static inline int argc = 1;
    // A writable array, because argv holds char* and a string literal is const.
    static inline char name[] = "platform_tests";
    static inline char* argv[] = {name, nullptr};
    static inline QApplication* toolkit = nullptr;
};

// sendEvent delivers the key at once, so the box has handled it when press returns.
void press(QMessageBox& box, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&box, &event);
}

}  // namespace

TEST_F(QtMessageBox, ButtonsAndIconFollowTheFlags)
{
    struct Case {
        int flags;
        QMessageBox::Icon icon;
        QStringList buttons;
    };
    const QStringList ok{"OK"};
    const QStringList yesNo{QString::fromUtf8("はい(&Y)"), QString::fromUtf8("いいえ(&N)")};
    // Flags add an icon value (16 critical, 48 warning, 64 information) to a button value (4 for
    // yes/no), so 68 = 64 + 4 gives the information icon with yes and no. In every case the first
    // button is the default.
    const Case cases[] = {{0, QMessageBox::NoIcon, ok}, {16, QMessageBox::Critical, ok}, {48, QMessageBox::Warning, ok},
        {64, QMessageBox::Information, ok}, {4, QMessageBox::NoIcon, yesNo}, {68, QMessageBox::Information, yesNo}};
    for (const Case& c : cases) {
        const auto box = createQtMessageBox("本文", "Vesk ver1.00", c.flags);
        EXPECT_EQ(box->icon(), c.icon) << c.flags;
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        EXPECT_EQ(buttons, c.buttons) << c.flags;
        EXPECT_EQ(box->defaultButton(), box->buttons().front()) << c.flags;
        EXPECT_EQ(box->text(), QString::fromUtf8("本文"));
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Vesk ver1.00"));
    }
}

TEST_F(QtMessageBox, QuestionIsAnsweredOnlyByItsButtons)
{
    const auto box = createQtMessageBox("続けますか？", "注意", 68);
    box->show();
    // A yes/no question ignores Escape and refuses close(), so only a button ends it; Return
    // presses the default, the first button, giving IdYes.
    press(*box, Qt::Key_Escape);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->close());
    EXPECT_TRUE(box->isVisible());
    press(*box, Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(resultOf(*box), IdYes);

    const auto no = createQtMessageBox("続けますか？", "注意", 4);
    no->show();
    // The last button is No.
    no->buttons().back()->click();
    EXPECT_EQ(resultOf(*no), IdNo);
}

TEST_F(QtMessageBox, NoticeClosesWithEscape)
{
    const auto box = createQtMessageBox("バックアップ終了しました", "Vesk ver1.00", 0);
    box->show();
    // A box with only OK closes on Escape and reports IdOk.
    press(*box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(resultOf(*box), IdOk);
}

// Qt draws some texts of its own: standard buttons, the folder picker. They
// are Japanese whatever the locale, and every window takes the window font.
TEST_F(QtMessageBox, ToolkitTextsAreJapaneseInTheWindowFont)
{
    // LANG is set to C so the Japanese texts can only come from setUpJapaneseToolkit and not from
    // the locale.
    qputenv("LANG", "C");
    setUpJapaneseToolkit();

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("キャンセル"));

    QFileDialog picker(nullptr, QString(), "/");
    // Qt's own dialog is requested so its labels and buttons are widgets the test can look up.
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::Directory);
    picker.setOption(QFileDialog::ShowDirsOnly);
    QStringList labels;
    for (const QLabel* label : picker.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("ディレクトリ:"))) << labels.join("|").toStdString();
    // "Look in:" is the label Qt shows when its texts are not translated.
    EXPECT_FALSE(labels.contains("Look in:")) << labels.join("|").toStdString();
    EXPECT_EQ(picker.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(),
        QString::fromUtf8("キャンセル"));

    const QFont font = windowFont();
    EXPECT_EQ(QApplication::font().family(), font.family());
    EXPECT_EQ(QApplication::font().pixelSize(), 12);
    const auto box = createQtMessageBox("本文", "Vesk ver1.00", 0);
    EXPECT_EQ(box->font().family(), font.family());
    EXPECT_EQ(box->font().pixelSize(), 12);
    // Even for a help file that does not exist, a viewer window appears; it is found by its object
    // name among the top-level widgets and deleted by hand at the end.
    showHelpContents("/no/such/vesk.hlp", nullptr);
    QWidget* help = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QString::fromUtf8(HelpViewerName))
            help = window;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->font().family(), font.family());
    EXPECT_EQ(help->font().pixelSize(), 12);
    delete help;
}
