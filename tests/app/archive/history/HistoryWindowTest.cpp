/*
 * Tests for the history kept next to backups: a backup that replaces an archive moves the old one
 * into backup/history/<title>/, and a restore first packs the files it will replace. The history
 * window lists these copies and restores or undoes them. Session builds one installed game,
 * "Sample Quest", with two saves and a definition, optionally writing settings first, then opens
 * the main window. play writes both saves as one named state at a given time, and state and
 * stateOf compare that state. HistoryWindowScript replaces the runner that shows the history
 * window until it is destroyed, so it must be created before the action that opens the window.
 */
#include "ArchiveSession.h"
#include "Controls.h"
#include "MessageTexts.h"

#include "app/HistoryText.h"
#include "app/HistoryWindow.h"
#include "platform/Guard.h"
#include "unlha/command/Unlha.h"

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

using namespace vesk;
using namespace vesk::test;

namespace {

namespace fs = std::filesystem;

// Expected failure notices are built as the finished text, then this heading, then
// "\nTitle：reason".
const std::string FailedHeading = "\n\n次の処理に失敗しました：";
const std::string RestoreFinished = "リストア終了しました";
// Saves start at this time; later states use later times, so changes count as newer.
constexpr std::time_t SavedAt = 1600000000;

// A missing folder gives an empty list, because errors go to `ignored`; names are sorted because
// directory order is unspecified.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

using Handler = void (TForm1::*)(QObject*);

// The game "Sample Quest", installed, with two save files in saves/quest/
// and its definition in DataFile/; the window opens on it.
struct Session : ArchiveSession {
    std::unique_ptr<TForm1> window;

    explicit Session(const std::string& settings = "")
    {
        // Settings must be on disk before open(), which reads them when the window opens.
        if (!settings.empty())
            folder.writeFile("vesk.ini", settings);
        // The empty check file makes the game count as installed.
        folder.writeFile("saves/quest/check", "");
        save("first.sav", "first, as saved");
        save("second.sav", "second, as saved");
        // The definition lists the save folder without a trailing slash, then the check file and
        // both saves, and ends with "#EOF".
        folder.writeFile("DataFile/quest.txt",
            "GSP-DATA\nSample Quest\n" + folder / "saves/quest" + "\ncheck\nfirst.sav\nsecond.sav\n#EOF\n");
        window = open();
    }

    // Sets both access and modification time to `at`; the utimensat result is not checked.
    void save(const std::string& name, const std::string& bytes, std::time_t at = SavedAt) const
    {
        folder.writeFile("saves/quest/" + name, bytes);
        const timespec times[2] = {{at, 0}, {at, 0}};
        utimensat(AT_FDCWD, (folder / ("saves/quest/" + name)).c_str(), times, 0);
    }
    std::string saved(const std::string& name) const { return folder.readFile("saves/quest/" + name); }

    void run(Handler handler)
    {
        // The confirmation each handler asks for is answered Yes before the handler runs.
        boxes.answerNext(IdYes);
        // Marks the point from which commandBoxes counts this command's boxes.
        markBoxes();
        guarded([&] { (window.get()->*handler)(window.get()); });
    }
    const ShownBox& lastBox() const { return boxes.shown().back(); }

    // Points the archive list at another folder, as the options dialog does.
    void useBackupFolder(const std::string& path)
    {
        // The field, the file list's directory and the reloaded list all change together, so the
        // restore list shows the new folder's archives.
        window->BackupFolder = path;
        window->FileListBox2.setDirectory(path);
        window->LoadArchiveList();
    }

    std::string archive() const { return backupFolder() + "Sample Quest.lzh"; }
    // The game's history folder, with a trailing slash so file names can be appended.
    std::string history() const { return backupFolder() + "history/Sample Quest/"; }

    // Both saves, as one state.
    void play(const std::string& state, std::time_t at)
    {
        save("first.sav", "first " + state, at);
        save("second.sav", "second " + state, at);
    }
    // Joins both saves with " | ", so after play("v1") it equals stateOf("v1"), "first v1 | second
    // v1".
    std::string state() const { return saved("first.sav") + " | " + saved("second.sav"); }
    static std::string stateOf(const std::string& state) { return "first " + state + " | second " + state; }

    // The status bar's current message, which these tests expect to follow the selected line.
    std::string status() const { return control<QStatusBar>(*window, "StatusBar1")->currentMessage().toStdString(); }
};

// While it lives, the history window is not run in a nested event loop:
// `work` gets it shown and active, and works it as a player would.
struct HistoryWindowScript {
    // The runner in place before this script, put back by the destructor.
    HistoryWindowRunner previous;
    // Counts how many times the window was opened; each test expects 1.
    int opened = 0;

    explicit HistoryWindowScript(std::function<void(THistoryForm&)> work)
    {
        // The lambda captures `this`, so the script must stay in place while it is installed.
        previous = setHistoryWindowRunner([this, work](THistoryForm& form) {
            ++opened;
            form.show();
            QApplication::setActiveWindow(&form);
            // A failed QVERIFY here returns from the lambda only, skipping `work`, and the failure
            // is recorded.
            QVERIFY(QTest::qWaitForWindowActive(&form));
            work(form);
            // The form is closed after `work`, so control returns to the code that opened it.
            form.close();
        });
    }
    ~HistoryWindowScript() { setHistoryWindowRunner(previous); }
};

QTreeWidget& listOf(THistoryForm& form)
{
    // Looks the list up by object name.
    return *form.findChild<QTreeWidget*>("HistoryList");
}

QPushButton& button(THistoryForm& form, const char* name)
{
    return *form.findChild<QPushButton*>(name);
}

std::vector<std::string> kindsShown(THistoryForm& form)
{
    std::vector<std::string> kinds;
    for (int i = 0; i < listOf(form).topLevelItemCount(); ++i)
        kinds.push_back(listOf(form).topLevelItem(i)->text(1).toStdString());
    return kinds;
}

// Presses a key in the window, where its focus is, as the keyboard would.
void press(THistoryForm& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Keys go to the focused widget, as the keyboard would deliver them, or to the form when
    // nothing has focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

}  // namespace

class HistoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { application().setTitle(Title); }

    void anArchiveWritingOutsideTheSaveFolderIsNotRestored();
    void backupKeepsTheReplacedArchiveOnlyWhenTheSavesChanged();
    void restoreKeepsTheReplacedFilesAndCanBeUndone();
    void aHistoryThatCannotBeWrittenStopsRestoreAndBackup();
    void historyZeroKeepsNothing();
    void aPlayerGetsAnOlderBackupBackAndUndoesIt();
    void aSyncConflictCopyIsAnOlderStateOfItsGame();
    void aBackupFolderInsideHistoryIsRefused();
    void theStatusLineFollowsTheCurrentLine();
    void sizesReadAsAPlayerReadsThem();
    void screenshots();
};

void HistoryWindowTest::anArchiveWritingOutsideTheSaveFolderIsNotRestored()
{
    Session session;
    session.folder.writeFile("home/.bashrc", "planted");
    // An archive built with the library's own command holds a save member and a member outside the
    // save folder.
    const std::string line = "a -n -+ -x1 \"" + session.backupFolder() + "Sample Quest\" \"" +
        session.folder / "saves/quest/first.sav" + "\" \"" + session.folder / "home/.bashrc" + "\"";
    // Unlha returns 0 when the archive is built.
    QCOMPARE(Unlha(nullptr, line.c_str(), nullptr, 0), 0);
    // The outside file changes after archiving, so a restore that wrote it would show.
    session.folder.writeFile("home/.bashrc", "the user's own");
    session.save("first.sav", "played on", SavedAt + 100);
    session.window->LoadArchiveList();

    session.run(&TForm1::restore1Click);

    QCOMPARE(session.lastBox().text,
        RestoreFinished + FailedHeading + "\nSample Quest：「" + session.folder / "home/.bashrc" +
            "」はセーブフォルダ「" + session.folder / "saves/quest/" + "」の外にあるため書き戻せません");
    QCOMPARE(session.lastBox().flags, 48);
    // The outside file keeps the user's content.
    QCOMPARE(session.folder.readFile("home/.bashrc"), std::string("the user's own"));
    // The save in the folder is not restored either: the whole game is refused.
    QCOMPARE(session.saved("first.sav"), std::string("played on"));
    // The refusal comes before any copy is made, so no history folder appears.
    QVERIFY(!session.folder.exists("backup/history"));
}

void HistoryWindowTest::backupKeepsTheReplacedArchiveOnlyWhenTheSavesChanged()
{
    Session session;
    session.run(&TForm1::backup1Click);
    QCOMPARE(session.lastBox().flags, 0);
    session.run(&TForm1::backup1Click);
    // A backup with unchanged saves keeps no copy of the archive it replaces.
    QVERIFY(!session.folder.exists("backup/history"));
    // The history folder is a folder: the restore list shows archives only.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Sample Quest"});

    struct stat before { };
    stat(session.archive().c_str(), &before);
    // Only a newer save makes the next backup keep the replaced archive.
    session.save("first.sav", "played on", SavedAt + 100);
    session.run(&TForm1::backup1Click);
    QCOMPARE(session.lastBox().flags, 0);
    QCOMPARE(namesIn(session.history()).size(), std::size_t(1));
    struct stat kept { };
    stat((session.history() + namesIn(session.history())[0]).c_str(), &kept);
    // The kept copy has the old archive's inode, so the archive was moved into history, not
    // copied.
    QCOMPARE(kept.st_ino, before.st_ino);
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Sample Quest"});
}

// A restore packs the files it replaces first; restoring that copy from the
// history folder brings them back, and files the restore created stay.
void HistoryWindowTest::restoreKeepsTheReplacedFilesAndCanBeUndone()
{
    Session session;
    session.run(&TForm1::backup1Click);
    session.save("first.sav", "played on", SavedAt + 100);
    // The second save is removed, so the restore creates it rather than replacing it.
    fs::remove(session.folder / "saves/quest/second.sav");

    session.run(&TForm1::restore1Click);
    QCOMPARE(session.lastBox().text, RestoreFinished);
    QCOMPARE(session.saved("first.sav"), std::string("first, as saved"));
    QCOMPARE(namesIn(session.history()).size(), std::size_t(1));
    const std::string copy = namesIn(session.history())[0];
    // The name marks it as a copy made before a restore.
    QVERIFY(copy.ends_with(" リストア前.lzh"));

    session.useBackupFolder(session.history());
    // The list shows the name without its four-character ".lzh" extension.
    const std::string copyName = copy.substr(0, copy.size() - 4);
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{copyName});
    control<QListWidget>(*session.window, "ListBox2")->item(0)->setSelected(true);
    session.run(&TForm1::restore2Click);
    QCOMPARE(session.lastBox().text, RestoreFinished);
    QCOMPARE(session.saved("first.sav"), std::string("played on"));
    struct stat info { };
    stat((session.folder / "saves/quest/first.sav").c_str(), &info);
    // The undo also brings back the replaced file's modification time.
    QCOMPARE(info.st_mtim.tv_sec, SavedAt + 100);
    // The file the restore created stays after the undo, since it was not in the copy.
    QCOMPARE(session.saved("second.sav"), std::string("second, as saved"));
}

void HistoryWindowTest::aHistoryThatCannotBeWrittenStopsRestoreAndBackup()
{
    Session session;
    session.run(&TForm1::backup1Click);
    session.save("first.sav", "played on", SavedAt + 100);
    // A file where the history folder goes stops any copy from being made.
    session.folder.writeFile("backup/history", "a file where the folder goes");

    session.run(&TForm1::restore1Click);
    QVERIFY2(session.lastBox().text.starts_with(
                 RestoreFinished + FailedHeading + "\nSample Quest：リストア前の控えを作れません（履歴フォルダ「"),
        session.lastBox().text.c_str());
    // The restore stopped before changing the saves.
    QCOMPARE(session.saved("first.sav"), std::string("played on"));

    // A backup that would replace the archive without keeping it does not run.
    const std::string archived = session.folder.readFile("backup/Sample Quest.lzh");
    session.run(&TForm1::backup1Click);
    QVERIFY2(session.lastBox().text.starts_with(
                 "バックアップ終了しました" + FailedHeading + "\nSample Quest：前回の書庫を履歴に残せません（"),
        session.lastBox().text.c_str());
    // The backup refused to replace the archive, since the old one could not be kept.
    QVERIFY(session.folder.readFile("backup/Sample Quest.lzh") == archived);
}

void HistoryWindowTest::historyZeroKeepsNothing()
{
    // History=0 in the [OPTION] section of the settings file.
    Session session("[OPTION]\nHistory=0\n");
    QCOMPARE(session.window->HistoryKeep, 0);
    session.run(&TForm1::backup1Click);
    session.save("first.sav", "played on", SavedAt + 100);
    session.run(&TForm1::backup1Click);
    session.run(&TForm1::restore1Click);
    QCOMPARE(session.lastBox().text, RestoreFinished);
    // With zero generations kept, neither the backup nor the restore writes a history folder.
    QVERIFY(!session.folder.exists("backup/history"));
}

// Three backups of changed saves, three restores by mistake, then the
// backup from two backups ago restored from the window by keyboard, and
// undone: every save compared byte for byte, and no backup lost on the way.
void HistoryWindowTest::aPlayerGetsAnOlderBackupBackAndUndoesIt()
{
    Session session;
    // Three backups at +100, +200 and +300 seconds; the second and third move the replaced archive
    // into history, which gives two generations, v1 and v2.
    for (int i = 1; i <= 3; ++i) {
        session.play("v" + std::to_string(i), SavedAt + 100 * i);
        session.run(&TForm1::backup1Click);
    }
    // Newer than every backup, so the first restore has v4 to keep.
    session.play("v4, played on", SavedAt + 400);
    for (int i = 0; i < 3; ++i) {
        session.run(&TForm1::restore1Click);
        QCOMPARE(session.lastBox().text, RestoreFinished);
        QCOMPARE(session.state(), Session::stateOf("v3"));
        QVERIFY2(session.status().starts_with("リストア前の状態を残しました（"), session.status().c_str());
        QVERIFY(session.status().ends_with("）　元に戻すには履歴（F3）の「元に戻す」"));
    }
    // Two generations and two safety copies: v4 and v3 (the third restore
    // found v3 kept already).
    QCOMPARE(namesIn(session.history()).size(), std::size_t(4));

    // The restore tab with its first row current gives the history window its game.
    control<QTabBar>(*session.window, "TabControl1")->setCurrentIndex(1);
    control<QListWidget>(*session.window, "ListBox2")->setCurrentRow(0);
    HistoryWindowScript script([&](THistoryForm& form) {
        QCOMPARE(form.windowTitle(), QString::fromUtf8("履歴"));
        QCOMPARE(form.shownTitle(), std::string("Sample Quest"));
        // Five rows: the current archive, then the four history files.
        QCOMPARE(kindsShown(form),
            (std::vector<std::string>{
                "バックアップ（現在）", "リストア前", "リストア前", "バックアップ", "バックアップ"}));
        // Read as an accessibility tool reads it.
        QCOMPARE(listOf(form).accessibleName(), QString::fromUtf8("書庫の一覧"));
        QCOMPARE(form.findChild<QComboBox*>("GameBox")->accessibleName(), QString::fromUtf8("ゲーム"));
        for (const char* name : {"RestoreButton", "UndoButton", "CloseButton"})
            QVERIFY2(!button(form, name).accessibleName().isEmpty(), name);
        QCOMPARE(listOf(form).topLevelItem(0)->text(3), QString("2"));

        // The generation two backups ago is the last line: chosen and restored by keyboard.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&listOf(form)));
        press(form, Qt::Key_End);
        // The last entry matches the last row, which End selected.
        const HistoryEntry chosen = form.entries().back();
        QCOMPARE(chosen.kind, HistoryKind::Generation);
        session.boxes.answerNext(IdYes);
        session.markBoxes();
        // An access key presses its button with a short animation, so the
        // click lands a moment later.
        press(form, Qt::Key_R, Qt::AltModifier);
        // Two boxes: the confirmation and the finished notice.
        QTRY_COMPARE(session.commandBoxes().size(), std::size_t(2));
        const auto boxes = session.commandBoxes();
        QVERIFY2(
            boxes[0].text.starts_with("「Sample Quest」を " + displayTime(chosen.time) + " の書庫（バックアップ）から"),
            boxes[0].text.c_str());
        QCOMPARE(boxes[0].flags, 4);
        QCOMPARE(boxes[1].text, RestoreFinished);
        // The oldest generation holds v1.
        QCOMPARE(session.state(), Session::stateOf("v1"));

        // The keyboard is back in the window once the progress window has gone.
        QTRY_VERIFY(form.isActiveWindow());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&listOf(form)));

        // Undo puts back what that restore replaced.
        session.boxes.answerNext(IdYes);
        session.markBoxes();
        press(form, Qt::Key_U, Qt::AltModifier);
        QTRY_COMPARE(session.commandBoxes().size(), std::size_t(2));
        QVERIFY2(session.commandBoxes().front().text.find("のリストア前の状態に戻します。") != std::string::npos,
            session.commandBoxes().front().text.c_str());
        // The undo brings back v3, the state that restore replaced.
        QCOMPARE(session.state(), Session::stateOf("v3"));

        // Answered No, nothing happens.
        QTRY_VERIFY(form.isActiveWindow());
        // No answer is queued, so the confirmation gets the answer the existing comment calls No,
        // and only that one box is shown.
        session.markBoxes();
        press(form, Qt::Key_R, Qt::AltModifier);
        QTRY_COMPARE(session.commandBoxes().size(), std::size_t(1));
        QCOMPARE(session.state(), Session::stateOf("v3"));
    });
    // Triggering the action opens the window through the script's runner.
    control<QAction>(*session.window, "history1")->trigger();
    QCOMPARE(script.opened, 1);

    // Nothing of the history went: the backups of v1 and v2 are both there.
    std::vector<std::string> generations;
    // The history is read again from disk through the linked archiver, and the rows of kind
    // Generation are counted.
    for (const HistoryEntry& entry : listHistory(*linkedArchiver(), session.backupFolder(), "Sample Quest"))
        if (entry.kind == HistoryKind::Generation)
            generations.push_back(entry.archive.fileName);
    QCOMPARE(generations.size(), std::size_t(2));
}

void HistoryWindowTest::aSyncConflictCopyIsAnOlderStateOfItsGame()
{
    Session session;
    session.play("from the laptop", SavedAt + 100);
    session.run(&TForm1::backup1Click);
    const std::string conflict = "Sample Quest.sync-conflict-20261213-091959-ICP7Y7U.lzh";
    // The current archive is renamed to a conflict copy's name, then a new backup makes a fresh
    // archive.
    fs::rename(session.archive(), session.backupFolder() + conflict);
    session.play("from the desktop", SavedAt + 200);
    session.run(&TForm1::backup1Click);
    session.window->LoadArchiveList();
    // The conflict copy adds no line of its own to the restore list.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Sample Quest"});

    HistoryWindowScript script([&](THistoryForm& form) {
        QCOMPARE(kindsShown(form), (std::vector<std::string>{"バックアップ（現在）", "同期の競合"}));
        listOf(form).setCurrentItem(listOf(form).topLevelItem(1));
        session.boxes.answerNext(IdYes);
        session.markBoxes();
        button(form, "RestoreButton").click();
        QCOMPARE(session.commandBoxes().back().text, RestoreFinished);
    });
    // Calls the handler directly, with the action as the sender.
    session.window->history1Click(control<QAction>(*session.window, "history1"));
    QCOMPARE(session.state(), Session::stateOf("from the laptop"));
    // Its safety copy went into the game's history.
    QCOMPARE(namesIn(session.history()).size(), std::size_t(1));
}

// Pointed at a history folder (to restore from it, as players did), the
// window backs up nothing there, and says why.
void HistoryWindowTest::aBackupFolderInsideHistoryIsRefused()
{
    Session session;
    session.run(&TForm1::backup1Click);
    session.play("played on", SavedAt + 100);
    session.run(&TForm1::backup1Click);
    const std::vector<std::string> kept = namesIn(session.history());
    // The backup folder is now the game's history folder.
    session.useBackupFolder(session.history());

    session.run(&TForm1::backup1Click);
    QCOMPARE(session.lastBox().text,
        "バックアップ終了しました" + FailedHeading + "\nSample Quest：バックアップフォルダが履歴フォルダ「" +
            session.backupFolder() + "history/」の中にあるため書き込めません");
    // Nothing was added to the history.
    QCOMPARE(namesIn(session.history()), kept);

    // The history window shows the game's whole history all the same.
    control<QTabBar>(*session.window, "TabControl1")->setCurrentIndex(1);
    HistoryWindowScript script([&](THistoryForm& form) {
        QCOMPARE(form.shownTitle(), std::string("Sample Quest"));
        QCOMPARE(kindsShown(form), (std::vector<std::string>{"バックアップ（現在）", "バックアップ"}));
    });
    control<QAction>(*session.window, "history1")->trigger();
    QCOMPARE(script.opened, 1);
}

void HistoryWindowTest::theStatusLineFollowsTheCurrentLine()
{
    Session session;
    TForm1& w = *session.window;
    control<QListWidget>(w, "ListBox1")->setCurrentRow(0);
    // With no archive, the status line gives no backup date and generation count 0.
    QCOMPARE(session.status(), std::string("まだバックアップがありません　履歴の世代 0"));
    session.run(&TForm1::backup1Click);
    session.play("played on", SavedAt + 100);
    session.run(&TForm1::backup1Click);
    struct stat info { };
    stat(session.archive().c_str(), &info);
    // With no current row, the status line is empty.
    control<QListWidget>(w, "ListBox1")->setCurrentRow(-1);
    QVERIFY(session.status().empty());
    control<QListWidget>(w, "ListBox1")->setCurrentRow(0);
    // One generation after two backups, because only the second one replaced an archive.
    QCOMPARE(session.status(),
        "最終バックアップ " + displayTime(info.st_mtim.tv_sec) + "　" +
            displaySize(static_cast<std::uint64_t>(info.st_size)) + "　履歴の世代 1");

    // The restore tab tells of the line's archive.
    control<QTabBar>(w, "TabControl1")->setCurrentIndex(1);
    QVERIFY(session.status().empty());
    control<QListWidget>(w, "ListBox2")->setCurrentRow(0);
    QCOMPARE(session.status(),
        "書庫の日時 " + displayTime(info.st_mtim.tv_sec) + "　" +
            displaySize(static_cast<std::uint64_t>(info.st_size)));
}

void HistoryWindowTest::sizesReadAsAPlayerReadsThem()
{
    // Below 1024 a size is shown in bytes; 1536 / 1024 gives "1.5 KB"; 3 << 50 bytes is 3072 TB,
    // so TB is the largest unit shown.
    const std::pair<std::uint64_t, std::string> cases[] = {{0, "0 バイト"}, {1023, "1023 バイト"}, {1024, "1.0 KB"},
        {1536, "1.5 KB"}, {1048576, "1.0 MB"}, {5ULL << 30, "5.0 GB"}, {3ULL << 50, "3072.0 TB"}};
    for (const auto& [bytes, shown] : cases)
        QCOMPARE(displaySize(bytes), shown);
}

// Pictures of the history window and of the status line after a restore,
// for a look under a real display: run with VESK_SCREENSHOT_DIR set.
void HistoryWindowTest::screenshots()
{
    const QString folder = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    // Without a folder to write to, the test is skipped.
    if (folder.isEmpty())
        QSKIP("VESK_SCREENSHOT_DIR is not set");
    Session session;
    for (int i = 1; i <= 3; ++i) {
        session.play("v" + std::to_string(i), SavedAt + 100 * i);
        session.run(&TForm1::backup1Click);
    }
    session.play("played on", SavedAt + 400);
    // The first history file by name is copied in as a conflict copy, so the picture shows that
    // kind too.
    fs::copy_file(session.history() + namesIn(session.history()).front(),
        session.backupFolder() + "Sample Quest.sync-conflict-20261213-091959-ICP7Y7U.lzh");
    control<QTabBar>(*session.window, "TabControl1")->setCurrentIndex(1);
    session.run(&TForm1::restore1Click);
    // A fixed title keeps the picture the same from run to run.
    session.window->setWindowTitle(QString::fromUtf8("Vesk ver1.00"));
    session.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(session.window.get()));
    QVERIFY(session.window->grab().save(folder + "/main-window-status.png"));
    control<QListWidget>(*session.window, "ListBox2")->setCurrentRow(0);
    HistoryWindowScript script([&](THistoryForm& form) {
        listOf(form).setCurrentItem(listOf(form).topLevelItem(2));
        // The short wait lets the new selection paint before the grab.
        QTest::qWait(100);
        QVERIFY(form.grab().save(folder + "/history-window.png"));
    });
    control<QAction>(*session.window, "history1")->trigger();
}

QTEST_MAIN(HistoryWindowTest)
#include "HistoryWindowTest.moc"
