/*
 * Tests the Options command. Each test starts a TForm1 over a temporary program folder with an
 * empty DataFile folder and a backup folder holding old.lzh. ScriptedDialog runs a callback while
 * the modal TForm2 is open, and ScriptedFolderPicker answers the Browse button with a path queued
 * by answerNext. The tests then check the members ArchiveCommand, DialogSwitch and BackupFolder,
 * the ListBox2 archive list and its directory, the current directory, boxes shown and the vesk.ini
 * written when the window closes. Data-driven slots build their rows in matching _data functions.
 */
#include "OptionsCommandTest.h"
#include "Controls.h"

#include "FakeArchiver.h"
#include "ScriptedDialog.h"
#include "ScriptedFolderPicker.h"
#include "ScriptedMessageBoxes.h"
#include "TempProgramFolder.h"

#include "app/MainWindow.h"
#include "platform/Application.h"
#include "settings/FolderEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace fs = std::filesystem;

namespace {

// A started main window over a fresh program folder whose backup folder
// holds one archive.
struct Window {
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    FakeArchiver archiver;
    ScriptedFolderPicker picker;
    // Built last in the constructor, so the folders and old.lzh exist when the window starts.
    std::unique_ptr<TForm1> form;

    Window()
    {
        folder.makeFolder("DataFile");
        folder.writeFile("backup/old.lzh", "");
        form = std::make_unique<TForm1>(borrowed(archiver));
    }

    // One string per row of the archive list, ListBox2.
    QStringList archiveLines() const
    {
        QStringList lines;
        for (int i = 0; i < control<QListWidget>(*form, "ListBox2")->count(); ++i)
            lines << control<QListWidget>(*form, "ListBox2")->item(i)->text();
        return lines;
    }

    // Triggers the "option" action; the dialog is modal, so this returns only after the script has
    // closed it.
    void openOptions() { control<QAction>(*form, "option")->trigger(); }
};

// What the dialog showed when it opened.
struct Shown {
    // Taken from the folder edit, Edit1.
    std::string folder;
    bool checkBox1 = false;
    bool checkBox2 = false;
};

Shown shownBy(const TForm2& dialog)
{
    return {dialog.Edit1->folder(), dialog.CheckBox1->isChecked(), dialog.CheckBox2->isChecked()};
}

// Toggles a box by focusing it and pressing Space, so the change goes through the dialog's own key
// handling.
void toggle(TForm2& dialog, QCheckBox* box)
{
    box->setFocus();
    press(dialog, Qt::Key_Space);
}

// Change picks what the script alters (All does Browse, then Default, then Ticks); Way picks how
// it leaves without OK.
enum class Change { Browse, Default, Ticks, All };
enum class Way { Cancel, Escape, CloseBox };

void make(TForm2& dialog, Change change)
{
    // Button1 browses and takes the picker's queued answer.
    if (change == Change::Browse || change == Change::All)
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    if (change == Change::Default || change == Change::All)
        QTest::mouseClick(dialog.Button2, Qt::LeftButton);
    if (change == Change::Ticks || change == Change::All) {
        toggle(dialog, dialog.CheckBox1);
        toggle(dialog, dialog.CheckBox2);
    }
}

void leave(TForm2& dialog, Way way)
{
    switch (way) {
        case Way::Cancel: QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton); break;
        case Way::Escape: press(dialog, Qt::Key_Escape); break;
        // close() stands for the window's close box.
        case Way::CloseBox: dialog.close(); break;
    }
}

// Compares folders by identity, so a trailing slash or a different spelling of the same path still
// matches; an error counts as different.
bool sameFolder(const std::string& a, const std::string& b)
{
    std::error_code ignored;
    return fs::equivalent(a, b, ignored);
}

}  // namespace

// Registers the enums so QTest columns and QFETCH can carry them.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Way)

void OptionsCommandTest::initTestCase()
{
    application().setTitle("Vesk ver1.00");
}

// Each row: the members when the dialog opens, the boxes it shows, and what
// OK writes with the boxes left alone and with both boxes toggled.
void OptionsCommandTest::mapping_data()
{
    // written1 and written2 are the ArchiveCommand and DialogSwitch values expected after OK.
    QTest::addColumn<QString>("archiveCommand");
    QTest::addColumn<QString>("dialogSwitch");
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<bool>("shown1");
    QTest::addColumn<bool>("shown2");
    QTest::addColumn<QString>("written1");
    QTest::addColumn<QString>("written2");

    struct Row {
        const char* name;
        const char* archiveCommand;
        const char* dialogSwitch;
        bool shown1;
        bool shown2;
    };
    // In these rows, shown1 is true whenever the command is anything but exactly "a" ("A", "" and
    // "a " all tick it), and shown2 is true whenever the switch is non-empty.
    const Row rows[] = {
        {"a and empty", "a", "", false, false},
        {"u and -n", "u", "-n", true, true},
        {"A and -N", "A", "-N", true, true},
        {"empty ua", "", "", true, false},
        {"hand-written x and -q", "x", "-q", true, true},
        {"a with a blank", "a ", " ", true, true},
    };
    for (const Row& row : rows) {
        for (const bool toggled : {false, true}) {
            // The tick at OK is the shown tick flipped when toggled; e.g. "empty ua" toggled gives
            // ticked1 false and ticked2 true, so "a" and "-n" are written.
            const bool ticked1 = row.shown1 != toggled;
            const bool ticked2 = row.shown2 != toggled;
            // Row names read like "u and -n, toggled", giving 12 rows in all.
            QTest::addRow("%s, %s", row.name, toggled ? "toggled" : "untouched")
                << row.archiveCommand << row.dialogSwitch << toggled << row.shown1 << row.shown2
                << (ticked1 ? "u" : "a") << (ticked2 ? "-n" : "");
        }
    }
}

void OptionsCommandTest::mapping()
{
    QFETCH(QString, archiveCommand);
    QFETCH(QString, dialogSwitch);
    QFETCH(bool, toggled);
    QFETCH(bool, shown1);
    QFETCH(bool, shown2);
    QFETCH(QString, written1);
    QFETCH(QString, written2);

    Window window;
    // The members are set after start-up and before the dialog opens, so the dialog must show
    // these values.
    window.form->ArchiveCommand = archiveCommand.toStdString();
    window.form->DialogSwitch = dialogSwitch.toStdString();
    // The folder read at start-up, which the dialog must show and which OK with no browse must
    // leave unchanged.
    const std::string backupFolder = window.form->BackupFolder;
    Shown shown;
    ScriptedDialog script([&](TForm2& dialog) {
        shown = shownBy(dialog);
        if (toggled) {
            toggle(dialog, dialog.CheckBox1);
            toggle(dialog, dialog.CheckBox2);
        }
        // Return triggers OK.
        press(dialog, Qt::Key_Return);
    });

    window.openOptions();

    // leftOpen 0 means the script closed the dialog itself.
    QCOMPARE(script.opened, 1);
    QCOMPARE(script.leftOpen, 0);
    QCOMPARE(shown.folder, backupFolder);
    QCOMPARE(shown.checkBox1, shown1);
    QCOMPARE(shown.checkBox2, shown2);
    QCOMPARE(window.form->BackupFolder, backupFolder);
    QCOMPARE(window.form->ArchiveCommand, written1.toStdString());
    QCOMPARE(window.form->DialogSwitch, written2.toStdString());
}

// Whatever was changed in the dialog, leaving it without OK keeps the
// members, and the archive list is still pointed at the backup folder again
// and rebuilt.
void OptionsCommandTest::leavingWithoutOk_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<Way>("way");

    // 4 changes times 3 ways make 12 rows.
    const std::pair<const char*, Change> changes[] = {
        {"browse", Change::Browse}, {"default", Change::Default}, {"ticks", Change::Ticks}, {"all", Change::All}};
    const std::pair<const char*, Way> ways[] = {
        {"Cancel", Way::Cancel}, {"Escape", Way::Escape}, {"close box", Way::CloseBox}};
    for (const auto& [wayName, way] : ways)
        for (const auto& [changeName, change] : changes)
            QTest::addRow("%s after %s", wayName, changeName) << change << way;
}

void OptionsCommandTest::leavingWithoutOk()
{
    QFETCH(Change, change);
    QFETCH(Way, way);

    Window window;
    window.folder.makeFolder("elsewhere");
    // saves holds mine.lzh, so a rebuilt list shows "mine".
    window.folder.writeFile("saves/mine.lzh", "");
    window.form->BackupFolder = window.folder / "saves/";
    window.form->ArchiveCommand = "u";
    window.form->DialogSwitch = "";
    // Consumed only if the script clicks Browse.
    window.picker.answerNext(window.folder / "elsewhere");
    ScriptedDialog script([&](TForm2& dialog) {
        make(dialog, change);
        leave(dialog, way);
    });

    window.openOptions();

    QCOMPARE(script.leftOpen, 0);
    // Cancel, Escape and the close box all end in Rejected.
    QCOMPARE(script.result, int(QDialog::Rejected));
    QCOMPARE(window.form->BackupFolder, window.folder / "saves/");
    QCOMPARE(window.form->ArchiveCommand, "u");
    QCOMPARE(window.form->DialogSwitch, "");
    QCOMPARE(window.form->FileListBox2.directory(), window.folder / "saves/");
    // The command also leaves the backup folder as the current directory.
    QVERIFY(sameFolder(fs::current_path().string(), window.folder / "saves"));
    QCOMPARE(window.archiveLines(), QStringList{"mine"});
}

void OptionsCommandTest::okPointsTheListAtTheNewFolder_data()
{
    QTest::addColumn<QString>("chosen");  // relative to the program folder; "/" is the root
    QTest::addColumn<bool>("byDefaultButton");

    // Checks a folder name with non-ASCII characters and a space.
    QTest::newRow("Japanese folder") << QString::fromUtf8("セーブ データ") << false;
    QTest::newRow("root of the file system") << "/" << false;
    // The picker answer is queued but not used, since Button2 picks the backup folder that already
    // holds old.lzh.
    QTest::newRow("default button") << "backup" << true;
}

void OptionsCommandTest::okPointsTheListAtTheNewFolder()
{
    QFETCH(QString, chosen);
    QFETCH(bool, byDefaultButton);

    Window window;
    window.folder.writeFile("saves/mine.lzh", "");
    window.form->BackupFolder = window.folder / "saves/";
    // The root is passed as is rather than joined onto the program folder.
    const bool root = chosen == "/";
    const std::string picked = root ? "/" : window.folder / chosen.toStdString();
    // BackupFolder is stored with a trailing slash; for the root, "/" becomes "//".
    const std::string expected = picked + "/";
    if (!root)
        window.folder.writeFile(chosen.toStdString() + "/" + "Game A.lzh", "");
    window.picker.answerNext(picked);
    ScriptedDialog script([&](TForm2& dialog) {
        QTest::mouseClick(byDefaultButton ? dialog.Button2 : dialog.Button1, Qt::LeftButton);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });

    window.openOptions();

    QCOMPARE(script.result, int(QDialog::Accepted));
    QCOMPARE(window.form->BackupFolder, expected);
    QCOMPARE(window.form->FileListBox2.directory(), expected);
    QVERIFY(sameFolder(fs::current_path().string(), picked));
    // The root's contents are unknown, so the test only checks that the old folder's "mine" is
    // gone.
    if (root)
        QVERIFY(!window.archiveLines().contains("mine"));
    else if (byDefaultButton)
        QCOMPARE(window.archiveLines(), QStringList({"Game A", "old"}));
    else
        QCOMPARE(window.archiveLines(), QStringList{"Game A"});
}

// Nothing carries over from one opening to the next: the second dialog
// shows the members again, not the boxes the first was left with, and each
// dialog is gone once the command has ended.
void OptionsCommandTest::aNewDialogEachTime()
{
    Window window;
    window.form->ArchiveCommand = "a";
    std::vector<Shown> shown;
    std::vector<QPointer<TForm2>> dialogs;
    ScriptedDialog script([&](TForm2& dialog) {
        // The dialog has no parent and is the active modal widget while the script runs.
        QVERIFY(!dialog.parent());
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        shown.push_back(shownBy(dialog));
        dialogs.emplace_back(&dialog);
        toggle(dialog, dialog.CheckBox1);
        press(dialog, Qt::Key_Escape);
    });

    window.openOptions();
    QVERIFY(dialogs.back().isNull());
    window.openOptions();
    QVERIFY(dialogs.back().isNull());

    QCOMPARE(script.opened, 2);
    QCOMPARE(shown.size(), std::size_t(2));
    // ArchiveCommand "a" leaves CheckBox1 unticked at both openings, though the first dialog was
    // toggled before Escape.
    QVERIFY(!shown[0].checkBox1);
    QVERIFY(!shown[1].checkBox1);
    QCOMPARE(window.form->ArchiveCommand, "a");
}

// After OK the new folder cannot be entered: the command ends with the
// error shown, the list keeps its old lines, and the new value stays and is
// the one saved at close. Nothing falls back to the default folder.
void OptionsCommandTest::folderThatCannotBeEnteredEndsTheCommand_data()
{
    QTest::addColumn<bool>("byDefaultButton");
    QTest::newRow("chosen folder removed before OK") << false;
    QTest::newRow("default folder deleted after start-up") << true;
}

void OptionsCommandTest::folderThatCannotBeEnteredEndsTheCommand()
{
    QFETCH(bool, byDefaultButton);

    Window window;
    window.folder.writeFile("saves/mine.lzh", "");
    window.form->BackupFolder = window.folder / "saves/";
    // Points the list at saves and loads it, so it holds "mine" before the command.
    window.form->FileListBox2.setDirectory(window.form->BackupFolder);
    window.form->LoadArchiveList();
    window.folder.makeFolder("gone");
    window.picker.answerNext(window.folder / "gone");
    // Either the folder chosen by Browse or the default backup folder is deleted.
    const std::string removed = window.folder / (byDefaultButton ? "backup" : "gone");
    ScriptedDialog script([&](TForm2& dialog) {
        QTest::mouseClick(byDefaultButton ? dialog.Button2 : dialog.Button1, Qt::LeftButton);
        // The deletion happens while the dialog is open, between the choice and OK.
        fs::remove_all(removed);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
    });
    // Start-up may already have shown boxes, so only the increase is checked.
    const std::size_t boxesBefore = window.boxes.shown().size();

    window.openOptions();

    QCOMPARE(window.boxes.shown().size(), boxesBefore + 1);
    const ShownBox& error = window.boxes.shown().back();
    QCOMPARE(error.text, "ﾌｧｲﾙが見つかりません.");
    QCOMPARE(error.caption, "Vesk ver1.00");
    // The error box uses the stop icon.
    QCOMPARE(error.flags, MbIconStop);
    // The chosen value is kept, with its trailing slash, although the folder is gone.
    QCOMPARE(window.form->BackupFolder, removed + "/");
    QCOMPARE(window.form->FileListBox2.directory(), window.folder / "saves/");
    QCOMPARE(window.archiveLines(), QStringList{"mine"});

    window.form->close();
    // Written at close: an [OPTION] section holding Backup, ua and Dialog; ua and Dialog keep
    // their start-up values "a" and "".
    QCOMPARE(window.folder.readFile("vesk.ini"), "[OPTION]\nBackup=" + removed + "/\nua=a\nDialog=\n");
}

// The members reach the settings file when the main window closes: the
// confirmed values after OK, the values read at start-up after Cancel.
void OptionsCommandTest::settingsFileAfterTheNextClose_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void OptionsCommandTest::settingsFileAfterTheNextClose()
{
    QFETCH(bool, confirm);

    Window window;
    // The Browse target, with a non-ASCII name.
    window.folder.makeFolder(std::string("セーブ"));
    window.picker.answerNext(window.folder / "セーブ");
    ScriptedDialog script([&](TForm2& dialog) {
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        toggle(dialog, dialog.CheckBox1);
        toggle(dialog, dialog.CheckBox2);
        press(dialog, confirm ? Qt::Key_Return : Qt::Key_Escape);
    });
    window.openOptions();
    // Neither OK nor Cancel writes the settings file; only the close does.
    QVERIFY(!window.folder.exists("vesk.ini"));

    // close() must succeed for the file to be written.
    QVERIFY(window.form->close());

    // After OK: the browsed folder with a slash, and both boxes toggled on to give "u" and "-n";
    // after Cancel: the start-up values backup/, "a" and "".
    const std::string expected = confirm ? "[OPTION]\nBackup=" + window.folder / "セーブ/" + "\nua=u\nDialog=-n\n"
                                         : "[OPTION]\nBackup=" + window.folder / "backup/" + "\nua=a\nDialog=\n";
    QCOMPARE(window.folder.readFile("vesk.ini"), expected);
}
