/*
 * End-to-end tests that drive the main window's backup, restore and delete handlers against the
 * real archiver in temporary program folders, then check the results on disk, often through lhasa,
 * a separate extractor. SaveGame writes save files with their own bytes and past modification
 * times, plus the definition a restore reads. Snapshot records those bytes and times so a restore
 * can be compared with what was saved. Session opens the window with a chosen Archiver and queues
 * the answer to the next message box before each handler, so lastBox is the box that handler
 * showed last. WatchedArchiver counts visible progress windows per command, and BatchRun runs the
 * built program without a display.
 */
#include "ArchiveSession.h"
#include "Controls.h"
#include "FakeArchiver.h"
#include "MessageTexts.h"
#include "WindowProbe.h"

#include "app/ProgressWindow.h"
#include "archive/Archiver.h"
#include "platform/Guard.h"
#include "unlha/command/Unlha.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QtTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace vesk;
using namespace vesk::test;

namespace {

namespace fs = std::filesystem;

// Expected failure notices are built as the finished text, then this heading, then one
// "\nTitle：reason" line per failed game.
const std::string FailedHeading = "\n\n次の処理に失敗しました：";

// Long enough to be compressed in several blocks, with runs to match and
// noise that does not compress.
std::string saveData(unsigned seed, std::size_t size = 150000)
{
    // A fixed seed gives the same bytes on every run; SaveGame seeds from the file's path, so each
    // file gets different content.
    std::mt19937 random(seed);
    std::string bytes;
    // About one draw in three appends a short text record, whose repeats give the compressor
    // matches; the other draws append a single random byte.
    while (bytes.size() < size) {
        if (random() % 3 == 0)
            bytes += "SAVE slot=" + std::to_string(random() % 100) + " hp=" + std::to_string(random() % 1000) + "\n";
        else
            bytes += static_cast<char>(random());
    }
    // The last record can overshoot the target, so the string is cut to exactly `size` bytes
    // (150000 by default).
    bytes.resize(size);
    return bytes;
}

std::string readBytes(const std::string& path)
{
    // Binary mode keeps bytes as stored; a file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses make this a constructor call with two iterators rather than a function
    // declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // Parent folders are created first, so nested save folders such as "beta/deep" can be written
    // directly.
    fs::create_directories(fs::path(path).parent_path());
    // Truncation means a shorter write replaces the whole old content, and empty bytes leave a
    // zero-length file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void setModified(const std::string& path, std::time_t seconds)
{
    // Access and modification times both get the same whole second with zero nanoseconds, so
    // comparing tv_sec values is exact.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // Inside this void helper, a failed QCOMPARE records the failure and returns from the helper
    // only.
    QCOMPARE(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::time_t modified(const std::string& path)
{
    // The struct starts zeroed and stat's result is not checked, so a path that cannot be read
    // reports time 0.
    struct stat info { };
    stat(path.c_str(), &info);
    return info.st_mtim.tv_sec;
}

// Base time for save files: the n-th file of a game gets SavedAt + n seconds.
constexpr std::time_t SavedAt = 1600000000;

// A game with its save files in the program folder, each with its own bytes
// and a modification time of its own in the past.
struct SaveGame {
    // Title, save folder with its trailing slash, check file name "check", and the save file
    // names, in the order the definition lists them.
    GameEntry entry;
    std::vector<std::string> paths;

    SaveGame(const TempProgramFolder& folder, const std::string& title, const std::string& subfolder,
        const std::vector<std::string>& files)
    {
        // The trailing slash lets `saves + file` form each full path.
        const std::string saves = folder / ("saves/" + subfolder + "/");
        entry = {title, saves, "check", files};
        for (const std::string& file : files) {
            paths.push_back(saves + file);
            // The seed is the hash of the full path, so files with the same name in different
            // folders get different bytes.
            writeBytes(paths.back(), saveData(static_cast<unsigned>(std::hash<std::string>{}(paths.back()))));
            // paths.size() is 1 after the first push, so the first file gets SavedAt + 1 and the
            // second SavedAt + 2; a restore that swapped times would show.
            setModified(paths.back(), SavedAt + static_cast<std::time_t>(paths.size()));
        }
        // The empty file named as the entry's check file sits in the save folder next to the
        // saves.
        writeBytes(saves + "check", "");
        // Its definition, where a restore looks up the game's save folder.
        std::string definition = "GSP-DATA\n" + title + "\n" + saves.substr(0, saves.size() - 1) + "\ncheck\n";
        for (const std::string& file : files)
            definition += file + "\n";
        // A nested subfolder such as "ann/G" becomes "ann-G", so every definition lies flat in
        // DataFile/; restoreFromAnotherHomeSaysWhereItWent removes that file by this name.
        std::string name = subfolder;
        std::replace(name.begin(), name.end(), '/', '-');
        writeBytes(folder / ("DataFile/" + name + ".txt"), definition + "#EOF\n");
    }
};

// Parallel vectors, indexed like SaveGame::paths.
struct Snapshot {
    std::vector<std::string> bytes;
    std::vector<std::time_t> times;
};

Snapshot snapshot(const SaveGame& game)
{
    // Reads each path in the game's order, so snapshots taken before and after a command compare
    // element by element.
    Snapshot taken;
    for (const std::string& path : game.paths) {
        taken.bytes.push_back(readBytes(path));
        taken.times.push_back(modified(path));
    }
    return taken;
}

// Extracts an archive with lhasa, an independent extractor, into `into`:
// it drops the leading separator of stored absolute paths.
int lhasaExtract(const std::string& archive, const std::string& into)
{
    // The destination is created first, since the extractor writes under it.
    fs::create_directories(into);
    QProcess lha;
    // Because the leading slash is dropped, a member stored as /a/b.sav lands at into +
    // "/a/b.sav", which is why callers read `extracted + absolutePath`.
    lha.start("lhasa", {QString::fromStdString("xw=" + into), QString::fromStdString(archive)});
    lha.waitForFinished(60000);
    // A crashed extractor yields -1; every caller expects 0.
    return lha.exitStatus() == QProcess::NormalExit ? lha.exitCode() : -1;
}

// The member names lhasa lists, in archive order.
QStringList lhasaMembers(const std::string& archive)
{
    QProcess lha;
    // The "l" command prints a table framed by two dashed lines; only the rows between them are
    // members.
    lha.start("lhasa", {"l", QString::fromStdString(archive)});
    lha.waitForFinished(60000);
    QStringList names;
    bool inTable = false;
    for (const QString& line : QString::fromUtf8(lha.readAllStandardOutput()).split('\n')) {
        if (line.startsWith("----")) {
            // The first dashed line opens the table and the second closes it, so header and footer
            // lines are skipped.
            inTable = !inTable;
            continue;
        }
        if (inTable)
            names << line.section(' ', -1);
    }
    return names;
}

// The real archiver, watched: after each call it counts the progress
// windows that are on screen.
class WatchedArchiver : public Archiver {
public:
    // Calls are forwarded unchanged to the linked archiver, so archives are real; only run() adds
    // watching.
    std::uint16_t version() override { return library->version(); }
    unlha::Listing members(const std::string& archivePath) override { return library->members(archivePath); }
    unlha::Outcome run(const std::string& commandLine, const MemberProgress& progress) override
    {
        // The command runs first; any progress window it showed is still on screen when the
        // library call returns, so it is inspected afterwards.
        unlha::Outcome outcome = library->run(commandLine, progress);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!qobject_cast<ProgressWindow*>(widget) || !widget->isVisible())
                continue;
            // One increment per visible window per command; with the dialog shown, a backup then a
            // restore give a count of 2.
            ++progressWindows;
            // The member label's tooltip is read; the test expects it to hold the member's full
            // path.
            lastMember = widget->findChild<QLabel*>("member")->toolTip();
            lastName = widget->findChild<QLabel*>("name")->text();
            lastStep = widget->findChild<QLabel*>("step")->text();
            const auto* bar = widget->findChild<QProgressBar*>();
            // True when the bar of the last window inspected has reached its maximum.
            finished = bar->value() == bar->maximum();
        }
        return outcome;
    }
    // Built when the watcher is constructed, so every forwarded call uses the same archiver.
    const std::unique_ptr<Archiver> library = linkedArchiver();
    int progressWindows = 0;
    QString lastMember;
    QString lastName;
    QString lastStep;
    bool finished = false;
};

using Handler = void (TForm1::*)(QObject*);

struct Session : ArchiveSession {
    std::unique_ptr<TForm1> window;

    // By default the window uses its own linked archiver; a test that passes a borrowed archiver
    // keeps the object and can read its counters.
    explicit Session(std::unique_ptr<Archiver> archiver = linkedArchiver()) : window(open(std::move(archiver))) { }

    // The answer is queued before the handler runs, because the handler asks its confirmation
    // inside the call; IdYes lets the command proceed.
    void run(Handler handler, int answer = IdYes)
    {
        boxes.answerNext(answer);
        // Marks the point from which commandBoxes counts the boxes of this command.
        markBoxes();
        // The handler is called through the member pointer with the window as its sender, inside
        // the platform guard.
        guarded([&] { (window.get()->*handler)(window.get()); });
    }
    // Needs at least one box to have been shown.
    const ShownBox& lastBox() const { return boxes.shown().back(); }
    // Archives are named title + ".lzh" in the backup folder, lower case, so the title alone
    // locates them.
    std::string archive(const std::string& name) const { return backupFolder() + name + ".lzh"; }
};

}  // namespace

class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    // Sets the application title once before every test.
    void initTestCase() { application().setTitle(Title); }

    void restoreBringsBackEveryByteAndTime();
    void updateModePacksOnlyNewerFiles();
    void anEmptiedSaveIsAWarningInTheNotice();
    void progressWindowOnlyWithoutTheNoDialogSwitch_data();
    void progressWindowOnlyWithoutTheNoDialogSwitch();
    void gamesWithOneTitleShareOneArchive();
    void titleWithBlanksAndJapanese();
    void upperCaseExtensionIsRestoredAndDeleted();
    void damagedArchiveLeavesTheLiveSave_data();
    void damagedArchiveLeavesTheLiveSave();
    void failedBackupKeepsTheEarlierArchive_data();
    void failedBackupKeepsTheEarlierArchive();
    void unreadableSaveFileKeepsItsEarlierCopy();
    void gameWithoutSaveFilesMakesNoArchive();
    void removedBackupFolder();
    void batchRunBacksEveryGameUp();
    void batchRunWithFailureEndsWithStatus1();
    void definitionReportOnTheTerminalForTwoUsers();
    void restoreFromAnotherHomeSaysWhereItWent();
};

void EndToEndTest::restoreBringsBackEveryByteAndTime()
{
    Session session;
    const SaveGame alpha(session.folder, "Alpha", "alpha", {"slot1.sav", "slot2.sav"});
    const SaveGame beta(session.folder, "Beta", "beta/deep", {"system.dat"});
    showGames(*session.window, {alpha.entry, beta.entry});
    const Snapshot alphaSaved = snapshot(alpha);
    const Snapshot betaSaved = snapshot(beta);

    // Flags 0 on the finished box show that no failure or warning notice came with it.
    session.run(&TForm1::backup1Click);
    QCOMPARE(session.lastBox().text, std::string("バックアップ終了しました"));
    QCOMPARE(session.lastBox().flags, 0);
    // After a backup, the restore list holds one line per archive, by title.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), (std::vector<std::string>{"Alpha", "Beta"}));

    // An independent extractor reads the same bytes back.
    const std::string extracted = session.folder / "lhasa";
    QCOMPARE(lhasaExtract(session.archive("Alpha"), extracted), 0);
    for (std::size_t i = 0; i < alpha.paths.size(); ++i)
        QVERIFY(readBytes(extracted + alpha.paths[i]) == alphaSaved.bytes[i]);

    // Three kinds of loss: a file overwritten, a file removed, and a whole nested save folder
    // removed, which the restore must recreate.
    writeBytes(alpha.paths[0], "overwritten by a later game");
    fs::remove(alpha.paths[1]);
    fs::remove_all(session.folder / "saves/beta");

    session.run(&TForm1::restore1Click);
    QCOMPARE(session.lastBox().text, std::string("リストア終了しました"));
    QCOMPARE(session.lastBox().flags, 0);
    const Snapshot alphaBack = snapshot(alpha);
    const Snapshot betaBack = snapshot(beta);
    QVERIFY(alphaBack.bytes == alphaSaved.bytes);
    // Times are compared as well as bytes, since a restore must set each file's modification time
    // back to the stored one.
    QCOMPARE(alphaBack.times, alphaSaved.times);
    QVERIFY(betaBack.bytes == betaSaved.bytes);
    QCOMPARE(betaBack.times, betaSaved.times);
}

void EndToEndTest::updateModePacksOnlyNewerFiles()
{
    Session session;
    const SaveGame game(session.folder, "Game", "game", {"newer.sav", "same-time.sav"});
    showGames(*session.window, {game.entry});
    session.run(&TForm1::backup1Click);
    const Snapshot first = snapshot(game);

    // Saves that grow: one that shrank to a few bytes would be a warning.
    const std::string played = first.bytes[0] + "played again";
    writeBytes(game.paths[0], played);
    setModified(game.paths[0], first.times[0] + 100);
    // Different content but the same modification time as the archived copy: update mode must keep
    // the archived copy, as checked below.
    writeBytes(game.paths[1], "changed, but not newer");
    setModified(game.paths[1], first.times[1]);
    // Switches the archive command to update mode for the next backup.
    probe(*session.window).ArchiveCommand = "u";
    session.run(&TForm1::backup1Click);
    QCOMPARE(session.lastBox().flags, 0);

    const std::string extracted = session.folder / "lhasa";
    QCOMPARE(lhasaExtract(session.archive("Game"), extracted), 0);
    QVERIFY(readBytes(extracted + game.paths[0]) == played);
    QVERIFY(readBytes(extracted + game.paths[1]) == first.bytes[1]);
}

// A save caught between its truncation and its writing is stored empty: the
// backup succeeds, and the notice asks the player to look at it.
void EndToEndTest::anEmptiedSaveIsAWarningInTheNotice()
{
    Session session;
    const SaveGame game(session.folder, "Game", "game", {"slot.sav", "other.sav"});
    showGames(*session.window, {game.entry});
    session.run(&TForm1::backup1Click);
    // Empty content with a newer time, so the backup stores the file empty and adds a line for it
    // to the notice.
    writeBytes(game.paths[0], "");
    setModified(game.paths[0], SavedAt + 100);
    session.run(&TForm1::backup1Click);
    QCOMPARE(session.lastBox().text,
        "バックアップ終了しました\n\n次のセーブデータを確認してください：\nGame：" + game.paths[0] +
            " が空のまま保存されました（前回は空ではありません）");
    // The finished box now carries the same flags as a failure notice, although the backup
    // succeeded.
    QCOMPARE(session.lastBox().flags, 48);
}

void EndToEndTest::progressWindowOnlyWithoutTheNoDialogSwitch_data()
{
    QTest::addColumn<QString>("dialogSwitch");
    QTest::addColumn<bool>("shown");
    // An empty switch keeps the progress window; "-n" should suppress it.
    QTest::newRow("dialog") << "" << true;
    QTest::newRow("-n") << "-n" << false;
}

void EndToEndTest::progressWindowOnlyWithoutTheNoDialogSwitch()
{
    QFETCH(QString, dialogSwitch);
    QFETCH(bool, shown);
    WatchedArchiver archiver;
    Session session(borrowed(archiver));
    probe(*session.window).DialogSwitch = dialogSwitch.toStdString();
    const SaveGame game(session.folder, "Game", "game", {"a.sav"});
    showGames(*session.window, {game.entry});

    session.run(&TForm1::backup1Click);
    // One command per run: the backup alone gives a count of 1, and backup plus restore give 2.
    QCOMPARE(archiver.progressWindows, shown ? 1 : 0);
    session.run(&TForm1::restore1Click);
    QCOMPARE(archiver.progressWindows, shown ? 2 : 0);
    if (shown) {
        QCOMPARE(archiver.lastMember, QString::fromStdString(game.paths[0]));
        QCOMPARE(archiver.lastName, QString("Game"));
        // The step reads "1 / 1" because the session holds a single game.
        QCOMPARE(archiver.lastStep, QString("1 / 1"));
        QVERIFY(archiver.finished);
    }

    // Each window closes with its command.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ProgressWindow*>(widget));
    QCOMPARE(session.lastBox().flags, 0);
}

void EndToEndTest::gamesWithOneTitleShareOneArchive()
{
    Session session;
    const SaveGame first(session.folder, "Shared", "first", {"one.sav"});
    const SaveGame second(session.folder, "Shared", "second", {"two.sav", "three.sav"});
    showGames(*session.window, {first.entry, second.entry});

    session.run(&TForm1::backup1Click);

    // Two games with one title give a single line and a single archive.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Shared"});
    QStringList expected;
    for (const std::string& path : {first.paths[0], second.paths[0], second.paths[1]})
        expected << QString::fromStdString(path);
    // Members come in game order, then in each game's file order.
    QCOMPARE(lhasaMembers(session.archive("Shared")), expected);
}

void EndToEndTest::titleWithBlanksAndJapanese()
{
    Session session;
    const std::string title = "セーブ データ 1 (体験版)";
    const SaveGame game(session.folder, title, "ゲーム フォルダ", {"セーブ 01.dat"});
    showGames(*session.window, {game.entry});
    const Snapshot saved = snapshot(game);

    session.run(&TForm1::backup1Click);
    // The title, with blanks and Japanese, is used unchanged as the archive's file name.
    QVERIFY(fs::is_regular_file(session.archive(title)));
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{title});

    writeBytes(game.paths[0], "lost progress");
    // restore2Click restores the selected archives, so row 0 is selected first.
    select(*control<QListWidget>(*session.window, "ListBox2"), {0});
    session.run(&TForm1::restore2Click);
    QCOMPARE(session.lastBox().flags, 0);
    QVERIFY(snapshot(game).bytes == saved.bytes);
}

void EndToEndTest::upperCaseExtensionIsRestoredAndDeleted()
{
    Session session;
    const SaveGame game(session.folder, "Game", "game", {"a.sav"});
    showGames(*session.window, {game.entry});
    session.run(&TForm1::backup1Click);
    const Snapshot saved = snapshot(game);
    // The renamed file keeps the title and changes only the extension's case.
    fs::rename(session.archive("Game"), session.folder / "backup/Game.LZH");
    // The list is re-read, so its lines come from the files now on disk.
    session.window->LoadArchiveList();
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Game"});

    writeBytes(game.paths[0], "lost progress");
    session.run(&TForm1::restore1Click);
    QCOMPARE(session.lastBox().flags, 0);
    QVERIFY(snapshot(game).bytes == saved.bytes);

    select(*control<QListWidget>(*session.window, "ListBox2"), {0});
    // DFClick deletes the selected archive: both the file and its line must go.
    session.run(&TForm1::DFClick);
    QVERIFY(!fs::exists(session.folder / "backup/Game.LZH"));
    QCOMPARE(control<QListWidget>(*session.window, "ListBox2")->count(), 0);
}

void EndToEndTest::damagedArchiveLeavesTheLiveSave_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("damageReason");
    QTest::newRow("byte changed in the last member") << "flip"
                                                     << "が壊れています（";
    QTest::newRow("cut inside the last member") << "truncate"
                                                << "が壊れています（途中で切れています）";
    QTest::newRow("not an LZH archive") << "replace"
                                        << "が壊れています（ヘッダーが壊れています）";
}

void EndToEndTest::damagedArchiveLeavesTheLiveSave()
{
    QFETCH(QString, damage);
    QFETCH(QString, damageReason);
    Session session;
    const SaveGame game(session.folder, "Game", "game", {"first.sav", "second.sav"});
    showGames(*session.window, {game.entry});
    session.run(&TForm1::backup1Click);

    std::string archive = readBytes(session.archive("Game"));
    if (damage == "flip")
        archive[archive.size() - 100] ^= 0x5A;
    else if (damage == "truncate")
        archive.resize(archive.size() - 100);
    else
        archive = "This is a text file with an archive's name.\n";
    writeBytes(session.archive("Game"), archive);
    // The saves get newer content, so a restore that wrote anything would show in the comparison
    // below.
    for (const std::string& path : game.paths)
        writeBytes(path, "the player's newer progress");
    const Snapshot live = snapshot(game);

    select(*control<QListWidget>(*session.window, "ListBox2"), {0});
    session.run(&TForm1::restore2Click);

    // A changed byte is a CRC error or a broken stream, as it falls; the
    // reason names the member when it is the former, else the archive.
    const std::string& text = session.lastBox().text;
    // rfind at position 0 tests that the text starts with the heading, the title and the archive
    // reason.
    QVERIFY2(text.rfind("リストア終了しました" + FailedHeading + "\nGame：アーカイブ", 0) == 0, text.c_str());
    QVERIFY2(text.find(damageReason.toStdString()) != std::string::npos, text.c_str());
    QCOMPARE(session.lastBox().flags, 48);
    const Snapshot after = snapshot(game);
    QVERIFY(after.bytes == live.bytes);
    QCOMPARE(after.times, live.times);
    // The damaged archive is left as it is on disk.
    QVERIFY(readBytes(session.archive("Game")) == archive);
}

void EndToEndTest::failedBackupKeepsTheEarlierArchive_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder where the archive goes") << "folder"
                                                     << "アーカイブの場所にファイルでないものがあります（%1）";
    QTest::newRow("an earlier file that is not an archive") << "not an archive"
                                                            << "アーカイブ %1 が壊れています（途中で切れています）";
}

void EndToEndTest::failedBackupKeepsTheEarlierArchive()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, reason);
    Session session;
    const SaveGame game(session.folder, "Game", "game", {"a.sav"});
    const SaveGame other(session.folder, "Other", "other", {"b.sav"});
    showGames(*session.window, {game.entry, other.entry});
    if (obstacle == "folder")
        session.folder.makeFolder("backup/Game.lzh/inside");
    else
        writeBytes(session.archive("Game"), "kept as it is");

    session.run(&TForm1::backup1Click);

    QCOMPARE(session.lastBox().text,
        "バックアップ終了しました" + FailedHeading + "\nGame：" +
            reason.arg(QString::fromStdString(session.archive("Game"))).toStdString());
    QCOMPARE(session.lastBox().flags, 48);
    if (obstacle == "folder")
        QVERIFY(fs::is_directory(session.folder / "backup/Game.lzh/inside"));
    else
        QCOMPARE(readBytes(session.archive("Game")), std::string("kept as it is"));
    // The other game is backed up all the same, and no half-written file is left.
    QVERIFY(fs::is_regular_file(session.archive("Other")));
    // Any name starting with a dot fails the test; only leftovers named that way are caught by
    // this check.
    for (const auto& entry : fs::directory_iterator(session.backupFolder()))
        QVERIFY2(entry.path().filename().string()[0] != '.', entry.path().c_str());
}

void EndToEndTest::unreadableSaveFileKeepsItsEarlierCopy()
{
    Session session;
    const SaveGame game(session.folder, "Game", "game", {"readable.sav", "unreadable.sav"});
    showGames(*session.window, {game.entry});
    session.run(&TForm1::backup1Click);
    const Snapshot first = snapshot(game);

    // A socket where the save file was: no file the archiver can read.
    fs::remove(game.paths[1]);
    // A socket replaces the second save: the path exists but holds no data the archiver can read.
    const int socketFile = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string relative = "saves/game/unreadable.sav";
    // sun_path holds only a short path, so the process moves into the program folder and binds a
    // relative path; the working directory stays changed after this test.
    QVERIFY(chdir(session.folder.path().c_str()) == 0);
    std::copy(relative.begin(), relative.end(), address.sun_path);
    QCOMPARE(bind(socketFile, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string progress = first.bytes[0] + "newer progress";
    writeBytes(game.paths[0], progress);

    session.run(&TForm1::backup1Click);
    // Closing the descriptor leaves the socket file on disk.
    close(socketFile);

    // The backup still ends without a notice.
    QCOMPARE(session.lastBox().flags, 0);
    const std::string extracted = session.folder / "lhasa";
    QCOMPARE(lhasaExtract(session.archive("Game"), extracted), 0);
    QVERIFY(readBytes(extracted + game.paths[0]) == progress);
    // The unreadable file keeps the copy from the first archive, while the readable file gets its
    // new content.
    QVERIFY(readBytes(extracted + game.paths[1]) == first.bytes[1]);
}

void EndToEndTest::gameWithoutSaveFilesMakesNoArchive()
{
    Session session;
    SaveGame game(session.folder, "Game", "game", {"a.sav", "b.sav"});
    // The definition and check file remain, but every save file listed is gone.
    for (const std::string& path : game.paths)
        fs::remove(path);
    showGames(*session.window, {game.entry});

    session.run(&TForm1::backup1Click);

    QCOMPARE(
        session.lastBox().text, "バックアップ終了しました" + FailedHeading + "\nGame：圧縮するファイルがありません");
    QCOMPARE(session.lastBox().flags, 48);
    QVERIFY(!fs::exists(session.archive("Game")));
    // No archive was made, so the restore list stays empty.
    QCOMPARE(control<QListWidget>(*session.window, "ListBox2")->count(), 0);
}

void EndToEndTest::removedBackupFolder()
{
    Session session;
    const SaveGame game(session.folder, "Game", "game", {"a.sav"});
    showGames(*session.window, {game.entry});
    session.run(&TForm1::backup1Click);
    writeBytes(game.paths[0], "live");
    // The whole backup folder is removed after a successful backup.
    fs::remove_all(session.backupFolder());

    // Restore rebuilds no list: its command fails and is named.
    session.run(&TForm1::restore1Click);
    QCOMPARE(session.lastBox().text,
        "リストア終了しました" + FailedHeading + "\nGame：アーカイブ " + session.archive("Game") + " が見つかりません");
    QCOMPARE(readBytes(game.paths[0]), std::string("live"));

    // Backup runs its commands, then cannot enter the folder: the error, no notice.
    session.run(&TForm1::backup1Click);
    // The backup shows exactly two boxes in this command, the second being the error below instead
    // of a finished notice.
    QCOMPARE(session.commandBoxes().size(), std::size_t(2));
    QCOMPARE(session.lastBox().text, std::string("ﾌｧｲﾙが見つかりません."));
    QCOMPARE(session.lastBox().flags, 16);
    // The restore list keeps its earlier line even though the folder is gone.
    QCOMPARE(lines(*control<QListWidget>(*session.window, "ListBox2")), std::vector<std::string>{"Game"});
    // Neither command touched the live save.
    QCOMPARE(readBytes(game.paths[0]), std::string("live"));
}

namespace {

// A program folder with the built program, definitions for `games` and
// their save files; the program runs with the batch switch and no display.
struct BatchRun {
    // Holds the copied program, the definitions and the saves; it is removed with the struct.
    TempProgramFolder folder;
    std::vector<SaveGame> games;
    QProcess program;

    // SaveGame already writes the saves and a definition; this writes the definition again as
    // DataFile/<subfolder>.txt with the folder path without its trailing slash.
    void addGame(const std::string& title, const std::string& subfolder, const std::vector<std::string>& files)
    {
        games.emplace_back(folder, title, subfolder, files);
        std::string definition = "GSP-DATA\n" + title + "\n" + folder / ("saves/" + subfolder) + "\ncheck\n";
        for (const std::string& file : files)
            definition += file + "\n";
        folder.writeFile("DataFile/" + subfolder + ".txt", definition + "#EOF\n");
    }

    void run(const QStringList& arguments = {"/b"}, const std::string& home = {})
    {
        // The built program is copied once, so later runs in the same folder reuse it.
        if (!fs::exists(folder / "vesk"))
            fs::copy_file(VESK_PROGRAM, folder / "vesk");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With no display variables the program cannot open a window; without XDG_DATA_HOME,
        // "$XDG_DATA_HOME" in a definition falls back under HOME, as the report test expects.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME"})
            environment.remove(name);
        if (!home.empty())
            environment.insert("HOME", QString::fromStdString(home));
        program.setProcessEnvironment(environment);
        program.start(QString::fromStdString(folder / "vesk"), arguments);
        // Waits up to two minutes; a crash or hang fails the test here.
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }
};

}  // namespace

void EndToEndTest::batchRunBacksEveryGameUp()
{
    BatchRun batch;
    batch.addGame("Alpha", "alpha", {"one.sav", "two.sav"});
    batch.addGame("ベータ 2", "beta", {"save.dat"});

    batch.run();

    // Exit status 0 means every game was backed up.
    QCOMPARE(batch.program.exitCode(), 0);
    QVERIFY(!QString::fromUtf8(batch.program.readAllStandardError()).contains(QString::fromUtf8("失敗")));
    // A batch run writes no settings file into the program folder.
    QVERIFY(!batch.folder.exists("vesk.ini"));
    for (const SaveGame& game : batch.games) {
        // Each game extracts into its own folder, so games with the same save file names do not
        // overwrite each other.
        const std::string extracted = batch.folder / ("lhasa/" + game.entry.Title);
        QCOMPARE(lhasaExtract(batch.folder / ("backup/" + game.entry.Title + ".lzh"), extracted), 0);
        for (const std::string& path : game.paths)
            QVERIFY(readBytes(extracted + path) == readBytes(path));
    }
}

void EndToEndTest::batchRunWithFailureEndsWithStatus1()
{
    BatchRun batch;
    batch.addGame("Alpha", "alpha", {"one.sav"});
    batch.addGame("Blocked", "blocked", {"save.dat"});
    // A folder at Blocked's archive path makes that one game fail.
    batch.folder.makeFolder("backup/Blocked.lzh");

    batch.run();

    // One failed game makes the exit status 1.
    QCOMPARE(batch.program.exitCode(), 1);
    const QString errors = QString::fromUtf8(batch.program.readAllStandardError());
    // Each error line on stderr is prefixed with the title and ": ".
    QVERIFY2(errors.contains(QString::fromStdString(Title + ": 次の処理に失敗しました：\n" + Title +
                 ": Blocked：アーカイブの場所にファイルでないものがあります（" + batch.folder / "backup/Blocked.lzh" +
                 "）\n")),
        qPrintable(errors));
    // The failure of one game does not stop the others.
    QVERIFY(batch.folder.exists("backup/Alpha.lzh"));
    QVERIFY(!batch.folder.exists("vesk.ini"));
}

// One definition written with "~" and an XDG folder serves two users; the
// report option prints what each of them gets, and runs no backup.
void EndToEndTest::definitionReportOnTheTerminalForTwoUsers()
{
    BatchRun batch;
    // Only ann's home holds the check file, so only ann gets the game listed.
    batch.folder.writeFile("ann/.local/share/game/check.dat", "x");
    // This definition finds its folder through $XDG_DATA_HOME, which run() removes from the
    // environment.
    batch.folder.writeFile("DataFile/game.txt", "GSP-DATA\nGame\n$XDG_DATA_HOME/game\ncheck.dat\nsave.dat\n#EOF\n");
    // This definition has no save names and no "#EOF" line, so the report names it as cut short.
    batch.folder.writeFile("DataFile/half.txt", "GSP-DATA\nHalf\n~/.local/share/game\ncheck.dat\n");

    batch.run({"--check-definitions"}, batch.folder / "ann");
    QCOMPARE(batch.program.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(batch.program.readAllStandardOutput()),
        QString::fromUtf8(
            "定義ファイル 2 個、一覧に出るゲーム 1 本\n"
            "game.txt: 一覧に出ています（Game）\n"
            "half.txt: 終わりの印「#EOF」の前でファイルが終わっています（ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています）\n"));

    // Under bob's home the check file is missing, and the report gives the path it looked for.
    batch.run({"--check-definitions"}, batch.folder / "bob");
    QVERIFY(QString::fromUtf8(batch.program.readAllStandardOutput())
                .contains(QString::fromStdString("game.txt: インストールされていません（確認ファイルがありません）（" +
                    batch.folder / "bob/.local/share/game/check.dat" + "）\n")));
    // The report option runs no backup, so no backup folder is made.
    QVERIFY(!batch.folder.exists("backup"));
}

// The player's own archive, made under another home, comes back into
// today's save folder byte for byte; the notice says from where to where.
void EndToEndTest::restoreFromAnotherHomeSaysWhereItWent()
{
    Session session;
    // One save sits in a subfolder, so restoring it must create "data/" under the new folder.
    const SaveGame before(session.folder, "Game", "ann/G", {"slot1.sav", "data/slot2.sav"});
    showGames(*session.window, {before.entry});
    const Snapshot saved = snapshot(before);
    session.run(&TForm1::backup1Click);

    // The new home: the old folder and its definition are gone; today's
    // definition names another folder, which holds other saves.
    fs::remove_all(session.folder / "saves/ann");
    // The definition name follows SaveGame's flattening of "ann/G".
    fs::remove(session.folder / "DataFile/ann-G.txt");
    // The same title under another folder, with saves of its own content and times, as found in
    // the new home.
    const SaveGame today(session.folder, "Game", "bob/G", {"slot1.sav", "data/slot2.sav"});
    session.run(&TForm1::restore1Click);

    QCOMPARE(session.lastBox().text,
        "リストア終了しました\n\n次の書庫は、今のセーブフォルダへ移して書き戻しました：\nGame：" +
            session.folder / "saves/ann/G" + " → " + session.folder / "saves/bob/G");
    QCOMPARE(session.lastBox().flags, 0);
    QVERIFY(snapshot(today).bytes == saved.bytes);
    QVERIFY(snapshot(today).times == saved.times);
    // The restore did not recreate the old folder.
    QVERIFY(!fs::exists(session.folder / "saves/ann"));
}

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
