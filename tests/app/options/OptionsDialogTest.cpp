/*
 * Checks the options dialog TForm2 on its own: its fixed frame and font, each control's class,
 * parent, geometry and caption, the tab order, Enter and Escape, the read-only folder edit, the
 * browse and default buttons, and the Qt folder picker that newFolderDialog builds. Each test
 * builds a fresh dialog over a Members value whose three strings go to the dialog's constructor,
 * so after OK or Cancel the test can see which of them the dialog wrote back. Browsing goes
 * through a ScriptedFolderPicker, which answers from a queue and records each request while it
 * lives. The last two tests drive a real QFileDialog without a nested event loop.
 */
#include "OptionsDialogTest.h"

#include "ScriptedDialog.h"
#include "ScriptedFolderPicker.h"
#include "TempProgramFolder.h"

#include "platform/FolderPicker.h"
#include "settings/FolderEdit.h"
#include "settings/OptionsDialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace {

// The three members the dialog works on, as the main window holds them.
struct Members {
    // The folder starts as /saves/ so that a test can tell the value read at construction from a
    // folder chosen later.
    std::string backupFolder = "/saves/";
    std::string archiveCommand = "a";
    std::string dialogSwitch;
};

// The unique_ptr owns the dialog, so each test gets a fresh one that is destroyed when the test
// returns.
std::unique_ptr<TForm2> newDialog(Members& members)
{
    return std::make_unique<TForm2>(members.backupFolder, members.archiveCommand, members.dialogSwitch);
}

// Key presses and focus checks need the dialog to be the active window. A failing QVERIFY here
// returns only from this helper, but QtTest still records the failure.
void showActive(TForm2& dialog)
{
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The controls rows name only buttons, check boxes (which are QAbstractButtons), the group box and
// the FolderEdit, which the last cast takes as a QLineEdit.
QString captionOf(const QWidget* control)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    return qobject_cast<const QLineEdit*>(control)->text();
}

}  // namespace

void OptionsDialogTest::frame()
{
    Members members;
    const auto dialog = newDialog(members);

    QCOMPARE(dialog->windowTitle(), text("オプション"));
    QCOMPARE(dialog->minimumSize(), QSize(320, 173));
    QCOMPARE(dialog->maximumSize(), QSize(320, 173));
    // The position is a fixed point, the same for every dialog built here, and not a place worked
    // out from an owner.
    QCOMPARE(dialog->pos(), QPoint(382, 261));
    const Qt::WindowFlags flags = dialog->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
    QVERIFY(!dialog->isSizeGripEnabled());
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);

    QCOMPARE(dialog->font().family(), text("ＭＳ Ｐゴシック"));
    QCOMPARE(dialog->font().pixelSize(), 12);
    // QFontInfo reports the family the font system actually matched, not the one requested, so
    // this checks what the requested family resolves to on a child control.
    QCOMPARE(QFontInfo(dialog->CheckBox1->font()).family(), QStringLiteral("IPAPGothic"));
}

// Each row gives a control's objectName, its exact class name, its parent's objectName, its
// geometry relative to that parent and its caption. Edit1's caption is the /saves/ member, so that
// row also shows that the constructor put the folder into the edit.
void OptionsDialogTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");

    QTest::newRow("BitBtn1") << "BitBtn1"
                             << "QPushButton"
                             << "Form2" << QRect(152, 144, 75, 25) << "OK";
    QTest::newRow("BitBtn2") << "BitBtn2"
                             << "QPushButton"
                             << "Form2" << QRect(232, 144, 75, 25) << text("ｷｬﾝｾﾙ");
    QTest::newRow("GroupBox1") << "GroupBox1"
                               << "QGroupBox"
                               << "Form2" << QRect(8, 8, 297, 65) << text("バックアップファイル出力先");
    QTest::newRow("Button1") << "Button1"
                             << "QPushButton"
                             << "GroupBox1" << QRect(176, 42, 57, 17) << text("参照(&R)");
    QTest::newRow("Edit1") << "Edit1"
                           << "vesk::FolderEdit"
                           << "GroupBox1" << QRect(8, 16, 281, 18) << "/saves/";
    QTest::newRow("Button2") << "Button2"
                             << "QPushButton"
                             << "GroupBox1" << QRect(235, 42, 57, 17) << text("ﾃﾞﾌｫﾙﾄ");
    QTest::newRow("CheckBox1") << "CheckBox1"
                               << "QCheckBox"
                               << "Form2" << QRect(8, 88, 297, 17) << text("前回より日付の新しいファイルだけ圧縮する");
    QTest::newRow("CheckBox2") << "CheckBox2"
                               << "QCheckBox"
                               << "Form2" << QRect(8, 112, 297, 17) << text("処理ダイアログを表示しない");
}

void OptionsDialogTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(QString, caption);

    Members members;
    const auto dialog = newDialog(members);
    // findChild searches recursively, so controls inside GroupBox1 are found as well; the parent
    // column then fixes which widget holds each one.
    const auto* control = dialog->findChild<QWidget*>(name);
    QVERIFY(control);
    // className gives the most-derived class that declares Q_OBJECT, with its namespace, which is
    // why Edit1 reads as vesk::FolderEdit.
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(captionOf(control), caption);
}

void OptionsDialogTest::tabWalksTheControlsInOrder()
{
    Members members;
    const auto dialog = newDialog(members);
    showActive(*dialog);

    // The first entry is where focus starts once the dialog is active. Seven Tabs then visit the
    // other six controls and come back to BitBtn1, so the list checks both the order and the
    // wrap-around. The group box is not a stop, and the read-only edit is.
    QStringList visited{dialog->focusWidget()->objectName()};
    for (int i = 0; i < 7; ++i) {
        press(*dialog, Qt::Key_Tab);
        visited << dialog->focusWidget()->objectName();
    }
    QCOMPARE(visited,
        QStringList({"BitBtn1", "BitBtn2", "Button1", "Edit1", "Button2", "CheckBox1", "CheckBox2", "BitBtn1"}));
}

// Enter confirms wherever the focus is, except on a push button, which
// Enter presses; Escape cancels.
void OptionsDialogTest::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("confirmed");

    // Return and keypad Enter are separate keys, and both have to confirm.
    QTest::newRow("Enter on OK") << "BitBtn1" << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter on OK") << "BitBtn1" << int(Qt::Key_Enter) << true;
    QTest::newRow("Enter in the edit") << "Edit1" << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on a check box") << "CheckBox1" << int(Qt::Key_Return) << true;
    QTest::newRow("Enter on Cancel") << "BitBtn2" << int(Qt::Key_Return) << false;
    QTest::newRow("Escape on OK") << "BitBtn1" << int(Qt::Key_Escape) << false;
    QTest::newRow("Escape on a check box") << "CheckBox2" << int(Qt::Key_Escape) << false;
}

void OptionsDialogTest::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, confirmed);

    Members members;
    // A cancelled dialog leaves "x" as it was, while a confirmed one replaces it with "u", so the
    // member shows which way the key went.
    members.archiveCommand = "x";
    const auto dialog = newDialog(members);
    showActive(*dialog);
    dialog->findChild<QWidget*>(focus)->setFocus();

    press(*dialog, key);

    // Either key closes the dialog; result() then tells an accept from a reject.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), confirmed ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(members.archiveCommand, confirmed ? "u" : "x");
}

// Typed text, Backspace and Ctrl+V all go to the focused edit. Neither the shown text nor the
// std::string that folder() returns may change.
void OptionsDialogTest::editCannotBeTypedInto()
{
    Members members;
    const auto dialog = newDialog(members);
    showActive(*dialog);
    dialog->Edit1->setFocus();

    QTest::keyClicks(dialog->Edit1, "abc");
    press(*dialog, Qt::Key_Backspace);
    press(*dialog, Qt::Key_V, Qt::ControlModifier);

    QVERIFY(dialog->Edit1->isReadOnly());
    QCOMPARE(dialog->Edit1->text(), QStringLiteral("/saves/"));
    QCOMPARE(dialog->Edit1->folder(), "/saves/");
}

// The picker's answer gains one separator in every case, the root too; a
// cancelled picker changes nothing. Alt+R is the browse button's access key.
void OptionsDialogTest::browse_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("byAccessKey");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a folder") << "/home/user/saves" << false << "/home/user/saves/";
    QTest::newRow("Japanese folder") << text("/home/ユーザー/セーブデータ") << false
                                     << text("/home/ユーザー/セーブデータ/");
    QTest::newRow("root") << "/" << false << "//";
    QTest::newRow("cancelled") << "" << false << "/saves/";
    QTest::newRow("Alt+R") << "/mnt/games" << true << "/mnt/games/";
}

void OptionsDialogTest::browse()
{
    QFETCH(QString, answer);
    QFETCH(bool, byAccessKey);
    QFETCH(QString, shown);

    ScriptedFolderPicker picker;
    // An empty answer acts as a cancelled picker. For example, the "cancelled" row leaves the edit
    // at /saves/.
    picker.answerNext(answer.toStdString());
    Members members;
    const auto dialog = newDialog(members);
    showActive(*dialog);

    // An access key presses its button with a short animation, so the click
    // lands a moment later.
    if (byAccessKey)
        press(*dialog, Qt::Key_R, Qt::AltModifier);
    else
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);

    // QTRY_COMPARE keeps processing events until a request is recorded or its timeout passes,
    // which covers the delayed access-key click.
    QTRY_COMPARE(picker.requests().size(), std::size_t(1));
    QCOMPARE(picker.requests()[0].owner, dialog.get());
    QCOMPARE(picker.requests()[0].title, "フォルダを指定してください");
    // The answer gains exactly one separator: "/home/user/saves" shows as "/home/user/saves/" and
    // "/" shows as "//".
    QCOMPARE(dialog->Edit1->text(), shown);
    // Browsing changes only the edit. The member takes the shown folder only when OK is clicked
    // next.
    QCOMPARE(members.backupFolder, "/saves/");

    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    QCOMPARE(members.backupFolder, shown.toStdString());
}

void OptionsDialogTest::defaultButtonGivesTheProgramsBackupFolder()
{
    TempProgramFolder folder;
    Members members;
    const auto dialog = newDialog(members);
    showActive(*dialog);

    // With a temporary program folder in place, Default must name that folder's backup/ in both
    // folder() and text() without creating the folder on disk.
    QTest::mouseClick(dialog->Button2, Qt::LeftButton);

    QCOMPARE(dialog->Edit1->folder(), folder / "backup/");
    QCOMPARE(dialog->Edit1->text(), QString::fromStdString(folder / "backup/"));
    QVERIFY(!folder.exists("backup"));
}

// A folder named in Shift-JIS shows decoded, and OK without browsing keeps
// its bytes.
void OptionsDialogTest::folderBytesThatAreNotUtf8ComeBackUnchanged()
{
    // The bytes are not UTF-8. Re-encoding the decoded text the edit shows would give different
    // bytes, so OK can return these only if the dialog keeps the original string.
    const std::string shiftJis = "/saves/\x83\x5a\x81\x5b\x83\x75/";
    Members members;
    members.backupFolder = shiftJis;
    const auto dialog = newDialog(members);
    showActive(*dialog);

    QCOMPARE(dialog->Edit1->text(), text("/saves/セーブ/"));
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    QCOMPARE(members.backupFolder, shiftJis);
}

// The picker opens at the folder the edit shows, not at the top of the file
// system; where that folder is not there, at the program's folder.
void OptionsDialogTest::browseStartsAtTheShownFolder()
{
    TempProgramFolder folder;
    folder.makeFolder(".local/share/vesk/backup");
    // Each pass makes its own picker and dialog, and both are destroyed at the end of the pass, so
    // the requests of the two cases never mix. No answer is queued, so each click acts as a
    // cancel. An existing folder is passed as the start unchanged, trailing separator included.
    // The removed one gives folder.path(), which has no trailing separator.
    for (const std::string& shown : {folder / ".local/share/vesk/backup/", folder / "removed since/"}) {
        ScriptedFolderPicker picker;
        Members members;
        members.backupFolder = shown;
        const auto dialog = newDialog(members);
        showActive(*dialog);
        QTest::mouseClick(dialog->Button1, Qt::LeftButton);
        QCOMPARE(picker.requests().size(), std::size_t(1));
        QCOMPARE(picker.requests()[0].start, shown == folder / "removed since/" ? folder.path() : shown);
    }
}

// newFolderDialog builds the dialog without showing it. Hidden entries have to be in its filter,
// because here the start lies under a dot folder.
void OptionsDialogTest::qtPickerIsSetUpForFoldersWhereItStarts()
{
    QWidget owner;
    TempProgramFolder folder;
    folder.makeFolder(".hidden/セーブ");
    const std::unique_ptr<QFileDialog> picker =
        newFolderDialog(&owner, "フォルダを指定してください", folder / ".hidden/セーブ");

    QCOMPARE(picker->parentWidget(), &owner);
    QCOMPARE(picker->windowTitle(), text("フォルダを指定してください"));
    QCOMPARE(picker->fileMode(), QFileDialog::Directory);
    QVERIFY(picker->testOption(QFileDialog::ShowDirsOnly));
    QVERIFY(picker->filter().testFlag(QDir::Hidden));
    // directory() has no trailing separator, so one is appended before the comparison.
    QCOMPARE(picker->directory().absolutePath().toStdString() + "/", folder / ".hidden/セーブ/");
}

void OptionsDialogTest::qtPickerAnswersWithoutTrailingSeparator_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("a folder") << "saves";
    QTest::newRow("Japanese folder") << text("セーブデータ");
    // An empty relative path means choosing the file-system root.
    QTest::newRow("root") << "";
}

// The real dialog, shown without a nested loop: a folder is selected and
// the choice confirmed as its Choose button would.
void OptionsDialogTest::qtPickerAnswersWithoutTrailingSeparator()
{
    QFETCH(QString, relative);

    TempProgramFolder folder;
    // The chosen folder is either / or a new subfolder of the temporary folder, created so that
    // the dialog can enter it.
    const std::string chosen = relative.isEmpty() ? "/" : folder / relative.toStdString();
    std::filesystem::create_directories(chosen);
    const std::unique_ptr<QFileDialog> picker = newFolderDialog(nullptr, "フォルダを指定してください", "/");
    // The option keeps the dialog a Qt widget, so setDirectory and accept act on it directly.
    // show() instead of exec() avoids blocking.
    picker->setOption(QFileDialog::DontUseNativeDialog);
    picker->show();

    picker->setDirectory(QString::fromStdString(chosen));
    // accept is virtual, so the call through the QDialog pointer still runs the file dialog's own
    // override.
    static_cast<QDialog*>(picker.get())->accept();

    // chosenFolder must return the path without a trailing separator; for the root that is "/"
    // itself.
    QCOMPARE(chosenFolder(*picker), chosen);
}
