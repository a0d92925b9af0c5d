/*
 * Tests for the window's archive commands: listing the backup folder, deleting archives, backing
 * up all or selected games, and restoring all or selected archives. Each test builds a Session
 * whose fake archiver records every command line instead of running it. Message boxes are answered
 * from a script and recorded with their text, caption and flags. Desktop notifications are
 * captured too. A command is run as its menu item would run it, and the test then compares the
 * recorded command lines, both lists, the boxes shown during the command and, in batch mode, the
 * text sent to standard error.
 */
#include "ArchiveSession.h"
#include "Controls.h"
#include "FakeArchiver.h"
#include "MessageTexts.h"
#include "WindowProbe.h"

#include "app/ProgressWindow.h"
#include "platform/Guard.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace vesk;
using namespace vesk::test;

namespace {

namespace fs = std::filesystem;

// The closing notice for both restore commands. When an item fails, the failure report follows it
// after a blank line, as in failedCommandsAreNamedInTheNotice.
const std::string RestoreFinished = "リストア終了しました";

using Handler = void (TForm1::*)(QObject*);

// A session whose archiver records the command lines.
struct Session : ArchiveSession {
    // Declared before window, so it is constructed before the window receives its handle and
    // destroyed after the window is.
    FakeArchiver archiver;
    // Opened only after the archive files exist, so the window's first read of the backup folder
    // already lists them.
    std::unique_ptr<TForm1> window;

    // Names are file names inside the backup folder, extension included and in any case. An empty
    // list leaves the folder empty.
    explicit Session(const std::vector<std::string>& archives = {})
    {
        // Each archive is written before open(); a file added afterwards appears only when the
        // list is rebuilt.
        for (const std::string& name : archives)
            folder.writeFile("backup/" + name, std::string(1, '\0'));  // an archive without members: its end marker
        // open() marks the boxes, so any box shown while the window starts up is left out of
        // commandBoxes().
        window = open(archiver.handle());
    }

    // Runs a command as its menu item does: an escaping error is shown.
    void run(Handler handler)
    {
        // Marked again before every command, because some tests run several commands in one
        // session and each check must see only its own command's boxes.
        markBoxes();
        // The window is passed as its own sender, as a menu click would pass it.
        guarded([&] { (window.get()->*handler)(window.get()); });
    }

    // The archiver writes an archive for each backup command.
    void archiverCreatesArchives()
    {
        // The backup command holds the archive path without extension between its first two double
        // quotes. For a command starting a  -+ -x1 "<backup>/Same" , this writes
        // <backup>/Same.lzh.
        archiver.onRun = [this](const std::string& commandLine) {
            const std::size_t open = commandLine.find('"');
            const std::size_t close = commandLine.find('"', open + 1);
            // The write needs a quote in the line. The archive list shows only files with a .lzh
            // extension, so the written file appears when the list is rebuilt.
            std::ofstream(commandLine.substr(open + 1, close - open - 1) + ".lzh") << "archive";
        };
    }

    // backupFolder() ends with "/", so rest is joined straight on, as in backup("A.lzh").
    std::string backup(const std::string& rest) const { return backupFolder() + rest; }
};

// Turns the list into a QStringList so it can be compared with a QStringList column of a data
// table.
QStringList qLines(const QListWidget& list)
{
    QStringList texts;
    for (const std::string& text : lines(list))
        texts << QString::fromStdString(text);
    return texts;
}

// Turns a QList<int> column of a data table into the row vector that select() and selectedRows()
// use.
std::vector<int> toRows(const QList<int>& rows)
{
    return {rows.begin(), rows.end()};
}

// Title, save folder, a third field, then the save files. In the commands each file is written
// after the folder, and the third field never appears in them.
const GameEntry SampleQuest{"Sample Quest", "/s/q/", "system.dat", {"first.sav", "third.sav"}};
// Has no files, yet Backup All still gives it a command that names only the archive.
const GameEntry SameEmpty{"Same", "/s/e/", "check", {}};
// Shares its title with SameEmpty, so both commands name the same archive, Same.lzh.
const GameEntry SameOther{"Same", "/s/b/", "check", {"b.sav"}};

}  // namespace

// Each private slot is one test. A slot ending in _data fills the table for the slot of the same
// name, and QtTest runs that slot once per row, with QFETCH reading the row's values.
class ArchiveWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Set once for all tests: every box caption, and the prefix of every standard-error line, is
    // compared with Title.
    void initTestCase() { application().setTitle(Title); }

    void archiveListShowsNamesWithoutTheirExtension();
    void archiveListHoldsAtMost500Lines();
    void deletion_data();
    void deletion();
    void deletionRemovesTheFileItsLineWasReadFrom();
    void aFailedDeletionIsNamedWithItsReason();
    void removedBackupFolderEmptiesTheListWithTheError();

    void backupAll_data();
    void backupAll();
    void backupAllAnsweredNoDoesNothing();
    void backupAllOfAnEmptyList();
    void backupAllInBatchModeAsksAndTellsNothing();
    void backupAllCountsTheLinesBeforeEachGame();
    void backupSelected_data();
    void backupSelected();
    void removedBackupFolderEndsBackupWithTheError_data();
    void removedBackupFolderEndsBackupWithTheError();

    void restore_data();
    void restore();
    void restoreCommandLines_data();
    void restoreCommandLines();

    void failedCommandsAreNamedInTheNotice_data();
    void failedCommandsAreNamedInTheNotice();
    void failedBatchBackupGoesToStandardError();
    void namesWithDoubleQuotesAreNeverRun();
    void backupsThatWouldNotPackAreNeverRun();
    void progressWindowTellsWhereTheWorkIs();
};

void ArchiveWindowTest::archiveListShowsNamesWithoutTheirExtension()
{
    // Only regular files whose extension is .lzh in either case are listed. notes.txt, x.lzh.bak
    // and the extensionless temporary are left out. The order ignores case: A, b, c and then
    // Sample Game.
    Session session({"b.lzh", "A.lzh", "c.LZH", "Sample Game.lzh", "セーブ データ.lzh", "notes.txt", ".dot title.lzh",
        "x.lzh.bak", ".unlha-Ab12Cd"});
    // A folder whose name ends in .lzh is not listed either.
    session.folder.makeFolder("backup/folder.lzh");
    QListWidget& list = *control<QListWidget>(*session.window, "ListBox2");

    // A title that begins with "." was backed up like any other and is
    // restored like any other; the archiver's temporaries have no extension.
    QCOMPARE(lines(list), (std::vector<std::string>{".dot title", "A", "b", "c", "Sample Game", "セーブ データ"}));
    // Right after opening, no line is current.
    QCOMPARE(list.currentRow(), -1);

    // A rebuild reads the folder anew and leaves no line selected or current.
    session.folder.writeFile("backup/d.lzh", "");
    // A current line and a selection are set first, to prove that the rebuild clears both.
    list.setCurrentRow(1);
    select(list, {0, 2});
    // Marked so that the check after the rebuild shows that LoadArchiveList itself shows no box.
    session.markBoxes();
    session.window->LoadArchiveList();
    QCOMPARE(lines(list), (std::vector<std::string>{".dot title", "A", "b", "c", "d", "Sample Game", "セーブ データ"}));
    QCOMPARE(list.currentRow(), -1);
    QVERIFY(selectedRows(list).empty());
    QVERIFY(session.commandBoxes().empty());

    // An empty folder gives an empty list, and still no notice.
    for (const auto& entry : fs::directory_iterator(session.backupFolder()))
        fs::remove_all(entry.path());
    // Called with nothing in the folder: it gives an empty list and no notice.
    session.window->LoadArchiveList();
    QCOMPARE(list.count(), 0);
    QVERIFY(session.commandBoxes().empty());
}

void ArchiveWindowTest::archiveListHoldsAtMost500Lines()
{
    std::vector<std::string> names;
    // Writes 501 archives, g500 down to g000. The list keeps the first 500 in sorted order, so
    // g500 is dropped whatever the order of writing.
    for (int i = 500; i >= 0; --i)
        names.push_back(QString::asprintf("g%03d.lzh", i).toStdString());
    Session session(names);

    const std::vector<std::string> shown = lines(*control<QListWidget>(*session.window, "ListBox2"));
    QCOMPARE(shown.size(), std::size_t(500));
    QCOMPARE(shown.front(), std::string("g000"));
    QCOMPARE(shown.back(), std::string("g499"));
}

void ArchiveWindowTest::deletion_data()
{
    // The answer to the delete question, the rows selected before the command, the lines expected
    // afterwards, and the rows still selected.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QList<int>>("selectedAfter");

    // d.lzh appears after the list was built: it shows only when the list is rebuilt.
    QTest::newRow("no") << IdNo << QList<int>{1, 3} << QStringList{"A", "b", "c", "Sample Game"} << QList<int>{1, 3};
    // Rows 1 and 3 are b and Sample Game. After a yes the list is rebuilt, so d appears and no row
    // stays selected.
    QTest::newRow("two lines") << IdYes << QList<int>{1, 3} << QStringList{"A", "c", "d"} << QList<int>{};
    // Row 2 was read from c.LZH, and that file is deleted although its extension is upper case.
    QTest::newRow("upper-case extension")
        << IdYes << QList<int>{2} << QStringList{"A", "b", "d", "Sample Game"} << QList<int>{};
    // With no line selected the question is still asked, and a yes still rebuilds the list.
    QTest::newRow("nothing selected") << IdYes << QList<int>{} << QStringList{"A", "b", "c", "d", "Sample Game"}
                                      << QList<int>{};
}

void ArchiveWindowTest::deletion()
{
    QFETCH(int, answer);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, remaining);
    QFETCH(QList<int>, selectedAfter);
    Session session({"A.lzh", "b.lzh", "c.LZH", "Sample Game.lzh"});
    // Written after the window opened, so it is absent from the first list and shows only after a
    // rebuild.
    session.folder.writeFile("backup/d.lzh", "");
    select(*control<QListWidget>(*session.window, "ListBox2"), toRows(selected));
    // Answers the one delete question that every row of the table expects.
    session.boxes.answerNext(answer);

    session.run(&TForm1::DFClick);

    QCOMPARE(qLines(*control<QListWidget>(*session.window, "ListBox2")), remaining);
    QCOMPARE(selectedRows(*control<QListWidget>(*session.window, "ListBox2")), toRows(selectedAfter));
    // Cutting the four-character extension gives the line's text. Each file must exist exactly
    // when that text is still listed.
    for (const char* file : {"A.lzh", "b.lzh", "c.LZH", "Sample Game.lzh"}) {
        const std::string name = std::string(file).substr(0, std::strlen(file) - 4);
        QCOMPARE(
            session.folder.exists("backup/" + std::string(file)), remaining.contains(QString::fromStdString(name)));
    }
    // Only the question is shown: a deletion that succeeds, or one that is declined, ends without
    // a notice.
    QCOMPARE(session.commandBoxes().size(), std::size_t(1));
    QCOMPARE(session.commandBoxes()[0].text, DeleteQuestion);
    QCOMPARE(session.commandBoxes()[0].caption, Title);
    QCOMPARE(session.commandBoxes()[0].flags, 4);
    // Deleting removes files directly and never calls the archiver.
    QVERIFY(session.archiver.commandLines.empty());
}

void ArchiveWindowTest::deletionRemovesTheFileItsLineWasReadFrom()
{
    // Both spellings show as "x"; the first line was read from x.LZH.
    Session session({"x.lzh", "x.LZH"});
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), (std::vector<std::string>{"x", "x"}));
    select(*control<QListWidget>(*session.window, "ListBox2"), {0});
    session.boxes.answerNext(IdYes);

    session.run(&TForm1::DFClick);

    // Only x.LZH, the file behind the selected line, is gone; the lower-case spelling is left in
    // place.
    QVERIFY(!session.folder.exists("backup/x.LZH"));
    QVERIFY(session.folder.exists("backup/x.lzh"));
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), (std::vector<std::string>{"x"}));
}

void ArchiveWindowTest::aFailedDeletionIsNamedWithItsReason()
{
    Session session({"A.lzh", "b.lzh", "c.lzh"});
    select(*control<QListWidget>(*session.window, "ListBox2"), {0, 1, 2});
    // Since the list was read, a folder with a file in it took A's place,
    // and c went by other hands: neither can be deleted, c is gone anyway.
    fs::remove(session.backup("A.lzh"));
    // A folder with a file inside now stands where A.lzh was, so deleting it by that name fails.
    session.folder.writeFile("backup/A.lzh/inside", "x");
    fs::remove(session.backup("c.lzh"));
    session.boxes.answerNext(IdYes);

    session.run(&TForm1::DFClick);

    QVERIFY(!session.folder.exists("backup/b.lzh"));
    // The question, then one failure report that names only A with its reason. The missing c is
    // not reported.
    QCOMPARE(session.commandBoxes().size(), std::size_t(2));
    QCOMPARE(session.commandBoxes()[1].text,
        std::string("次の処理に失敗しました：\nA：削除できません（同じ名前のフォルダがあります）"));
    QCOMPARE(session.commandBoxes()[1].flags, 48);
    // The rebuild lists nothing: b and c are gone, and A.lzh is now a folder, which the list
    // skips.
    QCOMPARE(control<QListWidget>(*session.window, "ListBox2")->count(), 0);
}

void ArchiveWindowTest::removedBackupFolderEmptiesTheListWithTheError()
{
    Session session({"A.lzh", "b.lzh"});
    select(*control<QListWidget>(*session.window, "ListBox2"), {0});
    // The whole backup folder is removed after the list was read and before the delete runs.
    fs::remove_all(session.backupFolder());
    session.boxes.answerNext(IdYes);

    session.run(&TForm1::DFClick);

    QCOMPARE(control<QListWidget>(*session.window, "ListBox2")->count(), 0);
    QCOMPARE(session.commandBoxes().size(), std::size_t(2));
    QCOMPARE(session.commandBoxes()[1].text, std::string("ﾌｧｲﾙが見つかりません."));
    QCOMPARE(session.commandBoxes()[1].caption, Title);
    // After the yes comes an error box, and the list is emptied.
    QCOMPARE(session.commandBoxes()[1].flags, 16);
}

void ArchiveWindowTest::backupAll_data()
{
    QTest::addColumn<QString>("archiveCommand");
    QTest::addColumn<QString>("dialogSwitch");
    QTest::addColumn<QString>("prefix");
    // The command word, then the dialog switch, then the fixed options and the opening quote of
    // the archive path. An empty switch leaves two spaces.
    QTest::newRow("a, dialog") << "a"
                               << ""
                               << "a  -+ -x1 \"";
    QTest::newRow("u, -n") << "u"
                           << "-n"
                           << "u -n -+ -x1 \"";
}

void ArchiveWindowTest::backupAll()
{
    QFETCH(QString, archiveCommand);
    QFETCH(QString, dialogSwitch);
    QFETCH(QString, prefix);
    Session session;
    // probe reaches the window's stored settings, so each row can set the command word and switch
    // without writing the settings file.
    probe(*session.window).ArchiveCommand = archiveCommand.toStdString();
    probe(*session.window).DialogSwitch = dialogSwitch.toStdString();
    showGames(*session.window, {SampleQuest, SameEmpty, SameOther});
    // One game is selected only to show that Backup All ignores the selection and leaves it in
    // place.
    select(*control<QListWidget>(*session.window, "ListBox1"), {1});
    session.archiverCreatesArchives();
    // Answers the Backup All question; the finish notice takes no scripted answer.
    session.boxes.answerNext(IdYes);

    session.run(&TForm1::backup1Click);

    // Every line from the top, selected or not; a game without files still
    // gets its command; two equal titles name the same archive.
    const std::string start = prefix.toStdString() + session.backupFolder();
    QCOMPARE(session.archiver.commandLines,
        (std::vector<std::string>{start + "Sample Quest\" \"/s/q/first.sav\" \"/s/q/third.sav\" ", start + "Same\" ",
            start + "Same\" \"/s/b/b.sav\" "}));
    // Rebuilt from the folder: the two "Same" commands wrote one file between them.
    QCOMPARE(
        lines(*control<QListWidget>(*session.window, "ListBox2")), (std::vector<std::string>{"Same", "Sample Quest"}));
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox1")),
        (std::vector<std::string>{"Sample Quest", "Same", "Same"}));
    // The game list is not rebuilt, so row 1 stays selected.
    QCOMPARE(selectedRows(*control<QListWidget>(*session.window, "ListBox1")), std::vector<int>{1});
    // After the backup the archive list again reads the backup folder.
    QCOMPARE(probe(*session.window).FileListBox2.directory(), session.backupFolder());
    const std::vector<ShownBox> boxes = session.commandBoxes();
    // The question, then the finish notice with no failures.
    QCOMPARE(boxes.size(), std::size_t(2));
    QCOMPARE(boxes[0].text, BackupAllQuestion);
    QCOMPARE(boxes[0].caption, Title);
    QCOMPARE(boxes[0].flags, 4);
    QCOMPARE(boxes[1].text, BackupFinished);
    QCOMPARE(boxes[1].caption, Title);
    QCOMPARE(boxes[1].flags, 0);
}

void ArchiveWindowTest::backupAllAnsweredNoDoesNothing()
{
    Session session({"Old.lzh"});
    showGames(*session.window, {SampleQuest});
    // Only a rebuild would show this file, so its absence proves that a no leaves the list
    // untouched.
    session.folder.writeFile("backup/New.lzh", "");
    session.boxes.answerNext(IdNo);

    session.run(&TForm1::backup1Click);

    QVERIFY(session.archiver.commandLines.empty());
    // Neither any command nor any rebuild happened, and only the question was shown.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Old"});
    QCOMPARE(session.commandBoxes().size(), std::size_t(1));
}

void ArchiveWindowTest::backupAllOfAnEmptyList()
{
    Session session;
    showGames(*session.window, {});
    // With no games, the rebuild is the only thing that can make this file appear.
    session.folder.writeFile("backup/New.lzh", "");
    session.boxes.answerNext(IdYes);

    session.run(&TForm1::backup1Click);

    QVERIFY(session.archiver.commandLines.empty());
    // No command ran, yet the list was rebuilt and the finish notice was still shown.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"New"});
    QCOMPARE(session.commandBoxes().size(), std::size_t(2));
    QCOMPARE(session.commandBoxes()[1].text, BackupFinished);
}

void ArchiveWindowTest::backupAllInBatchModeAsksAndTellsNothing()
{
    Session session;
    // In batch mode no answer is scripted: the question and the notice are both skipped.
    probe(*session.window).BatchMode = true;
    showGames(*session.window, {SampleQuest, SameOther});
    session.archiverCreatesArchives();

    session.run(&TForm1::backup1Click);

    QCOMPARE(session.archiver.commandLines.size(), std::size_t(2));
    QCOMPARE(
        lines(*control<QListWidget>(*session.window, "ListBox2")), (std::vector<std::string>{"Same", "Sample Quest"}));
    // A clean batch run shows no box, leaves BatchFailed unset and sends no notification.
    QVERIFY(session.commandBoxes().empty());
    QVERIFY(!probe(*session.window).BatchFailed);
    QVERIFY(session.notifications.shown.empty());
}

void ArchiveWindowTest::backupAllCountsTheLinesBeforeEachGame()
{
    Session session;
    showGames(*session.window, {SampleQuest});
    // During the first command the game list grows from one line to two.
    session.archiver.onRun = [&](const std::string&) {
        if (control<QListWidget>(*session.window, "ListBox1")->count() == 1)
            showGames(*session.window, {SampleQuest, SameOther});
    };
    session.boxes.answerNext(IdYes);

    session.run(&TForm1::backup1Click);

    QCOMPARE(session.archiver.commandLines.size(), std::size_t(2));
    // A second command runs for the line added meanwhile, because the number of lines is read
    // again before each game.
    QVERIFY(session.archiver.commandLines[1].find("\"/s/b/b.sav\"") != std::string::npos);
}

void ArchiveWindowTest::backupSelected_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("batchMode");
    QTest::addColumn<QStringList>("packed");
    // The rows are given in the order 2, 0, yet the commands follow the list from top to bottom:
    // /s/q/ first, then /s/b/.
    QTest::newRow("first and third") << QList<int>{2, 0} << false << QStringList{"/s/q/", "/s/b/"};
    QTest::newRow("none") << QList<int>{} << false << QStringList{};
    // Row 1 is SameEmpty, whose command ends at the archive name. Batch mode does not suppress
    // Backup Selected's notice.
    QTest::newRow("batch mode still tells") << QList<int>{1} << true << QStringList{"Same\" "};
}

void ArchiveWindowTest::backupSelected()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, batchMode);
    QFETCH(QStringList, packed);
    Session session;
    probe(*session.window).BatchMode = batchMode;
    showGames(*session.window, {SampleQuest, SameEmpty, SameOther});
    select(*control<QListWidget>(*session.window, "ListBox1"), toRows(selected));
    session.folder.writeFile("backup/New.lzh", "");

    session.run(&TForm1::backup2Click);

    QCOMPARE(session.archiver.commandLines.size(), static_cast<std::size_t>(packed.size()));
    for (qsizetype i = 0; i < packed.size(); ++i)
        QVERIFY(session.archiver.commandLines[i].find(packed[i].toStdString()) != std::string::npos);
    // Both lists are rebuilt: the new archive shows, no game is selected.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"New"});
    // The game list is rebuilt as well, which clears its selection.
    QVERIFY(selectedRows(*control<QListWidget>(*session.window, "ListBox1")).empty());
    const std::vector<ShownBox> boxes = session.commandBoxes();
    // Backup Selected never asks before it runs.
    QVERIFY(std::none_of(boxes.begin(), boxes.end(), [](const ShownBox& box) { return box.flags == MbYesNo; }));
    QVERIFY(!boxes.empty());
    QCOMPARE(boxes.back().text, BackupFinished);
    QCOMPARE(boxes.back().flags, 0);
}

void ArchiveWindowTest::removedBackupFolderEndsBackupWithTheError_data()
{
    QTest::addColumn<bool>("all");
    QTest::newRow("all") << true;
    QTest::newRow("selected") << false;
}

void ArchiveWindowTest::removedBackupFolderEndsBackupWithTheError()
{
    QFETCH(bool, all);
    Session session({"Old.lzh"});
    showGames(*session.window, {SampleQuest, SameOther});
    select(*control<QListWidget>(*session.window, "ListBox1"), {0, 1});
    // Every command deletes the backup folder, so entering it after the last command fails.
    session.archiver.onRun = [&](const std::string&) { fs::remove_all(session.backupFolder()); };
    session.boxes.answerNext(IdYes);

    session.run(all ? &TForm1::backup1Click : &TForm1::backup2Click);

    // Every command has run; then entering the folder fails, and neither list
    // is rebuilt nor is the notice shown.
    QCOMPARE(session.archiver.commandLines.size(), std::size_t(2));
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Old"});
    QCOMPARE(
        lines(*control<QListWidget>(*session.window, "ListBox1")), (std::vector<std::string>{"Sample Quest", "Same"}));
    // The last box is the error, shown in place of the finish notice.
    QCOMPARE(session.commandBoxes().back().text, std::string("ﾌｧｲﾙが見つかりません."));
    QCOMPARE(session.commandBoxes().back().flags, 16);
    // Backup All shows its question first. Backup Selected asks nothing, so its only box is the
    // error.
    QCOMPARE(session.commandBoxes().size(), std::size_t(all ? 2 : 1));
}

void ArchiveWindowTest::restore_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("restored");
    // Row 3 is listed before row 1, to show that the commands follow list order, not the order of
    // selection.
    const QList<int> secondAndFourth{3, 1};
    QTest::newRow("all") << true << IdYes << secondAndFourth << QStringList{"A", "b", "Sample Game", "セーブ データ"};
    QTest::newRow("all, no") << true << IdNo << secondAndFourth << QStringList{};
    // Rows 1 and 3 of A, b, Sample Game, セーブ データ.
    QTest::newRow("selected") << false << IdYes << secondAndFourth << QStringList{"b", "セーブ データ"};
    QTest::newRow("selected, no") << false << IdNo << secondAndFourth << QStringList{};
    // With nothing selected and a yes, no command runs, yet the question and the finish notice are
    // both shown.
    QTest::newRow("selected, none") << false << IdYes << QList<int>{} << QStringList{};
}

void ArchiveWindowTest::restore()
{
    QFETCH(bool, all);
    QFETCH(int, answer);
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, restored);
    Session session({"A.lzh", "b.lzh", "Sample Game.lzh", "セーブ データ.lzh"});
    QListWidget& list = *control<QListWidget>(*session.window, "ListBox2");
    select(list, toRows(selected));
    session.boxes.answerNext(answer);

    session.run(all ? &TForm1::restore1Click : &TForm1::restore2Click);

    std::vector<std::string> expected;
    for (const QString& name : restored)
        expected.push_back("x -+ -u0  \"" + session.backup(name.toStdString()) + ".lzh\"");
    QCOMPARE(session.archiver.commandLines, expected);
    const std::vector<ShownBox> boxes = session.commandBoxes();
    // The question, and after a yes the finish notice.
    QCOMPARE(boxes.size(), std::size_t(answer == IdYes ? 2 : 1));
    QCOMPARE(boxes[0].text, all ? RestoreAllQuestion : RestoreSelectedQuestion);
    QCOMPARE(boxes[0].caption, Title);
    QCOMPARE(boxes[0].flags, 4);
    if (answer == IdYes) {
        QCOMPARE(boxes[1].text, RestoreFinished);
        QCOMPARE(boxes[1].caption, Title);
        QCOMPARE(boxes[1].flags, 0);
    }
    // A restore rebuilds no list.
    QCOMPARE(lines(list), (std::vector<std::string>{"A", "b", "Sample Game", "セーブ データ"}));
    // selectedRows() lists rows in ascending order, so the given rows are sorted before they are
    // compared.
    std::vector<int> rows = toRows(selected);
    std::sort(rows.begin(), rows.end());
    QCOMPARE(selectedRows(list), rows);
}

void ArchiveWindowTest::restoreCommandLines_data()
{
    QTest::addColumn<QString>("dialogSwitch");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("commandStart");
    QTest::newRow("dialog") << ""
                            << "Sample Game.lzh"
                            << "x -+ -u0  \"";
    QTest::newRow("-n") << "-n"
                        << "Sample Game.lzh"
                        << "x -+ -u0 -n \"";
    // The file the line was read from, as the folder spells it.
    QTest::newRow("upper-case extension") << ""
                                          << "x.LZH"
                                          << "x -+ -u0  \"";
}

void ArchiveWindowTest::restoreCommandLines()
{
    QFETCH(QString, dialogSwitch);
    QFETCH(QString, file);
    QFETCH(QString, commandStart);
    // Only one archive, so Restore All gives exactly one command, and it uses the file name as the
    // folder spells it.
    Session session({file.toStdString()});
    probe(*session.window).DialogSwitch = dialogSwitch.toStdString();
    session.boxes.answerNext(IdYes);

    session.run(&TForm1::restore1Click);

    QCOMPARE(session.archiver.commandLines,
        std::vector<std::string>{commandStart.toStdString() + session.backup(file.toStdString()) + "\""});
}

void ArchiveWindowTest::failedCommandsAreNamedInTheNotice_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("finished");
    QTest::newRow("backup all") << 0 << QString::fromStdString(BackupFinished);
    QTest::newRow("backup selected") << 1 << QString::fromStdString(BackupFinished);
    QTest::newRow("restore all") << 2 << QString::fromStdString(RestoreFinished);
    QTest::newRow("restore selected") << 3 << QString::fromStdString(RestoreFinished);
}

void ArchiveWindowTest::failedCommandsAreNamedInTheNotice()
{
    QFETCH(int, command);
    QFETCH(QString, finished);
    // Indexed by the row's command column: 0 and 1 back up, 2 and 3 restore.
    const Handler handlers[] = {
        &TForm1::backup1Click, &TForm1::backup2Click, &TForm1::restore1Click, &TForm1::restore2Click};
    // The archives and the games share the same three titles, so every command sees Broken A, Good
    // and 壊れた B, whether it backs up or restores.
    Session session({"Broken A.lzh", "Good.lzh", "壊れた B.lzh"});
    const std::vector<GameEntry> games{
        {"Broken A", "/s/a/", "c", {}}, {"Good", "/s/g/", "c", {}}, {"壊れた B", "/s/b/", "c", {}}};
    showGames(*session.window, games);
    select(*control<QListWidget>(*session.window, "ListBox1"), {0, 1, 2});
    select(*control<QListWidget>(*session.window, "ListBox2"), {0, 1, 2});
    // A result of 1 is given to every command line without "Good", with BadCommandLine as the
    // configured failure. The notice then names both failing items with the same reason.
    session.archiver.failures = {{unlha::FailureKind::BadCommandLine}};
    session.archiver.onRun = [&](const std::string& commandLine) {
        session.archiver.result = commandLine.find("Good") == std::string::npos ? 1 : 0;
    };
    session.boxes.answerNext(IdYes);

    session.run(handlers[command]);

    // The failures do not stop the run: all three commands still run.
    QCOMPARE(session.archiver.commandLines.size(), std::size_t(3));
    const ShownBox notice = session.commandBoxes().back();
    QCOMPARE(notice.text,
        finished.toStdString() +
            "\n\n次の処理に失敗しました：\nBroken A：コマンドラインが正しくありません\n"
            "壊れた B：コマンドラインが正しくありません");
    QCOMPARE(notice.caption, Title);
    // The notice holds the finish text, a blank line, the header and one "name：reason" line per
    // failure, in list order.
    QCOMPARE(notice.flags, 48);
}

void ArchiveWindowTest::failedBatchBackupGoesToStandardError()
{
    Session session;
    probe(*session.window).BatchMode = true;
    showGames(*session.window, {SampleQuest, {"Broken", "/s/x/", "c", {}}});
    session.archiver.failures = {{unlha::FailureKind::NothingToPack}};
    session.archiver.onRun = [&](const std::string& commandLine) {
        session.archiver.result = commandLine.find("Broken") == std::string::npos ? 0 : 6;
    };
    std::ostringstream captured;
    // rdbuf returns the old buffer. It is put back right after the run, so no later output to
    // std::cerr reaches this local stream once it has gone.
    std::streambuf* standardError = std::cerr.rdbuf(captured.rdbuf());

    session.run(&TForm1::backup1Click);
    std::cerr.rdbuf(standardError);

    // In batch mode a failure sets BatchFailed instead of showing a box.
    QVERIFY(probe(*session.window).BatchFailed);
    QVERIFY(session.commandBoxes().empty());
    QCOMPARE(
        captured.str(), Title + ": 次の処理に失敗しました：\n" + Title + ": Broken：圧縮するファイルがありません\n");
    // One desktop notification names the game and says how to see why.
    QCOMPARE(session.notifications.shown.size(), std::size_t(1));
    // The notification's summary is fixed text. Its body names the failed game without the reason
    // and points to the program folder's vesk /b for the full report.
    QCOMPARE(session.notifications.shown[0].first, std::string("一括バックアップに失敗しました"));
    QCOMPARE(session.notifications.shown[0].second,
        "次の処理に失敗しました：\nBroken\n\n理由は、端末で「" + session.folder.path() +
            "vesk /b」を実行すると表示されます。");
}

void ArchiveWindowTest::namesWithDoubleQuotesAreNeverRun()
{
    // Between the command's quotes a quote would end the path early and name
    // another archive, so these are reported instead of run.
    Session session({"say \"hi\".lzh", "Good.lzh"});
    showGames(*session.window, {{"Quote \" Game", "/s/q/", "c", {}}, SameOther});
    // Answers, in order, the backup question, the backup notice and the restore question.
    session.boxes.answerNext(IdYes);
    session.boxes.answerNext(IdOk);
    session.boxes.answerNext(IdYes);

    session.run(&TForm1::backup1Click);
    // Only SameOther's command ran; the quoted title was reported instead.
    QCOMPARE(session.archiver.commandLines.size(), std::size_t(1));
    QCOMPARE(session.commandBoxes().back().text,
        BackupFinished + "\n\n次の処理に失敗しました：\nQuote \" Game：名前に使えない文字（\"）があります");

    // Cleared so that only the restore's command lines are checked.
    session.archiver.commandLines.clear();
    session.run(&TForm1::restore1Click);
    // Only Good.lzh is restored; the archive with quotes in its name is reported.
    QCOMPARE(
        session.archiver.commandLines, std::vector<std::string>{"x -+ -u0  \"" + session.backup("Good.lzh") + "\""});
    QCOMPARE(session.commandBoxes().back().text,
        RestoreFinished + "\n\n次の処理に失敗しました：\nsay \"hi\"：名前に使えない文字（\"）があります");

    // Deletion needs no command line.
    select(*control<QListWidget>(*session.window, "ListBox2"), {1});
    session.boxes.answerNext(IdYes);
    // Row 1 is say "hi", which sorts after Good. Deleting it works because no command line is
    // built.
    session.run(&TForm1::DFClick);
    QVERIFY(!session.folder.exists("backup/say \"hi\".lzh"));
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Good"});
}

void ArchiveWindowTest::backupsThatWouldNotPackAreNeverRun()
{
    // A hand-written command word that does not pack would unpack the archive
    // over the live saves; a title with "/" would write outside the backup
    // folder. A batch run reports both and runs nothing.
    Session session;
    probe(*session.window).BatchMode = true;
    // A command word that does not pack is refused before any command runs.
    probe(*session.window).ArchiveCommand = "ua=x";
    showGames(*session.window, {SampleQuest});
    std::ostringstream captured;
    std::streambuf* standardError = std::cerr.rdbuf(captured.rdbuf());
    session.run(&TForm1::backup1Click);
    // An upper-case A is accepted, as the one recorded command shows.
    probe(*session.window).ArchiveCommand = "A";
    // The title with "/" is refused, while SameOther after it still runs.
    showGames(*session.window, {{"../../elsewhere/Escaped", "/s/q/", "c", {}}, SameOther});
    session.run(&TForm1::backup1Click);
    std::cerr.rdbuf(standardError);

    // Of both runs, only SameOther's command reached the archiver.
    QCOMPARE(session.archiver.commandLines,
        std::vector<std::string>{"A  -+ -x1 \"" + session.backup("Same\" \"/s/b/b.sav\" ")});
    QVERIFY(probe(*session.window).BatchFailed);
    // Each run writes its own header, and every line begins with Title and ": ".
    QCOMPARE(captured.str(),
        Title + ": 次の処理に失敗しました：\n" + Title + ": Sample Quest：圧縮コマンドではありません（ua=x）\n" +
            Title + ": 次の処理に失敗しました：\n" + Title +
            ": ../../elsewhere/Escaped：名前に使えない文字（/）があります\n");
}

void ArchiveWindowTest::progressWindowTellsWhereTheWorkIs()
{
    Session session;
    // Shown at a known size, so the check that the progress window is centred on it means
    // something.
    session.window->setGeometry(100, 100, 900, 700);
    session.window->show();
    ProgressWindow progress(session.window.get());
    std::string member = "/home/player/";
    // Twelve long folder names make the path far too wide for the label.
    for (int i = 0; i < 12; ++i)
        member += "とても長い名前のフォルダ" + std::to_string(i) + "/";
    member += "slot1.sav";

    // The game's name, step 2 of 5, the member's path, and 250 of 1000 units done.
    progress.showProgress({"セーブ ゲーム", 2, 5, member, 250, 1000});

    QVERIFY(progress.isVisible());
    QCOMPARE(progress.findChild<QLabel*>("name")->text(), QString::fromUtf8("セーブ ゲーム"));
    QCOMPARE(progress.findChild<QLabel*>("step")->text(), QString("2 / 5"));
    const QLabel* shown = progress.findChild<QLabel*>("member");
    const QString full = QString::fromStdString(member);
    // The middle gives way: both ends stay, whole characters only.
    QVERIFY(shown->text().contains(QChar(0x2026)));
    QVERIFY(shown->text().startsWith("/home/"));
    QVERIFY(shown->text().endsWith("/slot1.sav"));
    // The label shows Qt's middle elision of the full path at the label's width, and the full path
    // is kept in the tooltip.
    QCOMPARE(shown->text(), shown->fontMetrics().elidedText(full, Qt::ElideMiddle, shown->width()));
    QCOMPARE(shown->toolTip(), full);
    const QProgressBar* bar = progress.findChild<QProgressBar*>();
    // 250 of 1000 is a quarter, so the value is a quarter of the maximum whatever scale the bar
    // uses.
    QCOMPARE(bar->value() * 4, bar->maximum());
    // Centred on the main window to within 2 pixels.
    QVERIFY((progress.frameGeometry().center() - session.window->frameGeometry().center()).manhattanLength() <= 2);

    // Without a measure of the whole the bar shows only that work goes on.
    progress.showProgress({"セーブ ゲーム", 2, 5, member, 300, 0});
    // A total of 0 sets the maximum to 0. With its minimum also at 0, Qt draws a busy indicator
    // instead of a fraction.
    QCOMPARE(bar->maximum(), 0);
}

// Creates the application and runs every private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ArchiveWindowTest)
#include "ArchiveWindowTest.moc"
