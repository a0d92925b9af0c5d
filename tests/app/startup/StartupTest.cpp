/*
 * Tests how the main window TForm1 starts and closes: the question about an old archiver, the
 * batch switch, default and configured settings, fallbacks for missing or unusable folders,
 * writing vesk.ini on close, the starting controls and menus, and finishing a restore that was
 * interrupted. In-process tests build a Start, which owns a temporary program folder with
 * DataFile, scripted message boxes and a fake archiver, and then build the window with the given
 * arguments. Startup has finished by the time the constructor returns, so the checks right after
 * it read the outcome through probe(). The process tests copy the program named by VESK_PROGRAM
 * into a temporary folder and run it with /b under controlled environments.
 */
#include "Controls.h"
#include "app/BatchSwitch.h"
#include "app/MainWindow.h"
#include "archive/Recovery.h"
#include "platform/Application.h"
#include "platform/FileList.h"
#include "unlha/command/Journal.h"

#include "FakeArchiver.h"
#include "ScriptedMessageBoxes.h"
#include "TempProgramFolder.h"
#include "WindowProbe.h"

#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTabBar>
#include <QtTest>

#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Tests compare the first box shown against this exact text to tell whether the old-archiver
// question came before anything else.
const char* const OldArchiverQuestion = "UNLHA32.DLLのバージョンが古いですが、続けますか？";

// Builds the exact vesk.ini that a close should leave. For example, ("/p/backup/", "u", "-n")
// gives "[OPTION]\nBackup=/p/backup/\nua=u\nDialog=-n\n", with the keys always in this order and
// every line ending in a newline.
std::string settingsText(const std::string& backup, const std::string& ua, const std::string& dialog)
{
    std::string text = "[OPTION]\nBackup=";
    text += backup;
    text += "\nua=" + ua + "\nDialog=" + dialog + "\n";
    return text;
}

// Counts only the boxes whose flags equal MbIconStop exactly. Questions and any box that combines
// it with other flags are not counted.
int errorBoxes(const ScriptedMessageBoxes& boxes)
{
    return static_cast<int>(std::count_if(
        boxes.shown().begin(), boxes.shown().end(), [](const ShownBox& box) { return box.flags == MbIconStop; }));
}

// One start of the window in a fresh program folder with a definition folder,
// boxes scripted and the archiver faked.
struct Start {
    TempProgramFolder folder;
    ScriptedMessageBoxes boxes;
    FakeArchiver archiver;

    // Every start gets a DataFile folder, so a test that needs it missing removes it.
    Start() { folder.makeFolder("DataFile"); }
    std::unique_ptr<TForm1> window(std::vector<std::string> arguments = {})
    {
        // The arguments are set before the window is built, because the window reads them while it
        // is being constructed.
        application().setArguments(std::move(arguments));
        return std::make_unique<TForm1>(borrowed(archiver));
    }
};

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Every test compares box captions and window titles with this title, so it is set once before
    // any test runs.
    void initTestCase() { application().setTitle("Vesk ver1.00"); }

    void oldArchiverAsksFirst_data();
    void oldArchiverAsksFirst();
    void answeringNoEndsBeforeAnythingIsReadOrWritten();
    void batchSwitch_data();
    void batchSwitch();
    void batchSwitchIgnoresSecondBytesOfCp932Characters();
    void firstStartUsesTheDefaults();
    void unusableBackupFolderFallsBackSilently_data();
    void unusableBackupFolderFallsBackSilently();
    void missingDefinitionFolderCutsStartUpShort_data();
    void missingDefinitionFolderCutsStartUpShort();
    void unusableDefaultBackupFolderCutsStartUpShort();
    void closeWritesTheThreeKeysInOrder();
    void failedWriteKeepsTheWindowOpen();
    void controlsAndMenusAtStart();
    void batchRunWithoutDisplay_data();
    void batchRunWithoutDisplay();
    void batchRunWithAnUnreachableDisplay_data();
    void batchRunWithAnUnreachableDisplay();
    void aRestoreKilledDuringItsRenamesIsFinishedOnStart();
    void batchRunIsQuietOnSuccess();
};

// Versions 150 and below ask and 151 and above do not; 0 and 65535 are the two ends of the
// std::uint16_t value the fake archiver reports.
void StartupTest::oldArchiverAsksFirst_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("asks");
    QTest::newRow("150") << 150 << true;
    QTest::newRow("0") << 0 << true;
    QTest::newRow("151") << 151 << false;
    QTest::newRow("65535") << 65535 << false;
}

void StartupTest::oldArchiverAsksFirst()
{
    QFETCH(int, version);
    QFETCH(bool, asks);
    Start start;
    start.archiver.versionNumber = static_cast<std::uint16_t>(version);
    // Yes is queued so that startup goes on if the question comes, and the batch run has to end
    // with status 0 either way.
    start.boxes.answerNext(IdYes);
    // With the batch switch too: the question comes before the command line.
    auto window = start.window({"/b"});

    // The question must be the first box shown, not just any box.
    const bool asked = !start.boxes.shown().empty() && start.boxes.shown().front().text == OldArchiverQuestion;
    QCOMPARE(asked, asks);
    if (asks) {
        QCOMPARE(start.boxes.shown().front().caption, std::string("注意"));
        QCOMPARE(start.boxes.shown().front().flags, 68);
    }
    QVERIFY(probe(*window).BatchMode);
    QCOMPARE(probe(*window).EndStatus, std::optional<int>(0));
}

void StartupTest::answeringNoEndsBeforeAnythingIsReadOrWritten()
{
    Start start;
    start.archiver.versionNumber = 150;
    // A Backup naming another folder, so any read of the settings would show up in BackupFolder.
    start.folder.writeFile("vesk.ini", "[OPTION]\nBackup=/elsewhere/\n");
    start.boxes.answerNext(IdNo);
    auto window = start.window({"/b"});

    // Answering No ends with status 0 after the one question. The batch switch is not yet read,
    // BackupFolder is empty, no backup folder is made, the window stays hidden and vesk.ini keeps
    // its exact bytes.
    QCOMPARE(probe(*window).EndStatus, std::optional<int>(0));
    QCOMPARE(start.boxes.shown().size(), std::size_t(1));
    QVERIFY(!probe(*window).BatchMode);
    QVERIFY(probe(*window).BackupFolder.empty());
    QVERIFY(!start.folder.exists("backup"));
    QVERIFY(!window->isVisible());
    QCOMPARE(start.folder.readFile("vesk.ini"), std::string("[OPTION]\nBackup=/elsewhere/\n"));
}

// Every argument that counts here contains a b or B, and every one that does not contains neither.
// One counting argument is enough, in either position.
void StartupTest::batchSwitch_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("batch");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("/b") << QStringList{"/b"} << true;
    QTest::newRow("-B") << QStringList{"-B"} << true;
    QTest::newRow("batch") << QStringList{"batch"} << true;
    QTest::newRow("ABC") << QStringList{"ABC"} << true;
    QTest::newRow("/x") << QStringList{"/x"} << false;
    QTest::newRow("x B") << QStringList{"x", "B"} << true;
    QTest::newRow("B x") << QStringList{"B", "x"} << true;
}

void StartupTest::batchSwitch()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, batch);
    Start start;
    std::vector<std::string> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toStdString());
    auto window = start.window(bytes);

    QCOMPARE(probe(*window).BatchMode, batch);
    // A batch run ends without showing the window or writing settings; an
    // interactive start finishes with the application title.
    QCOMPARE(probe(*window).EndStatus.has_value(), batch);
    QCOMPARE(window->windowTitle() == QString::fromUtf8("Vesk ver1.00"), !batch);
    // Neither kind of start writes vesk.ini: a batch run ends without writing it, and an
    // interactive window is never closed here.
    QVERIFY(!start.folder.exists("vesk.ini"));
    QCOMPARE(errorBoxes(start.boxes), 0);
}

void StartupTest::batchSwitchIgnoresSecondBytesOfCp932Characters()
{
    // 0x83 0x62 and 0x83 0x42 are katakana whose second bytes read as "b"
    // and "B"; in UTF-8 no character hides an ASCII byte.
    QVERIFY(!isBatchSwitch("\x83\x62", CodePage::Cp932));
    QVERIFY(!isBatchSwitch("\x83\x42", CodePage::Cp932));
    // The b after the katakana is a character of its own, so this argument counts.
    QVERIFY(isBatchSwitch("\x83\x62"
                          "b",
        CodePage::Cp932));
    // Read as UTF-8, the byte 0x62 is always a plain b, so the same bytes count.
    QVERIFY(isBatchSwitch("\x83\x62", CodePage::Utf8));
    // Every byte of a non-ASCII UTF-8 character is 0x80 or above, so this word contains no b at
    // all.
    QVERIFY(!isBatchSwitch("バックアップ", CodePage::Utf8));
    // One counting argument is enough; here it is the second.
    QVERIFY(hasBatchSwitch({"\x83\x62", "/B"}, CodePage::Cp932));
}

void StartupTest::firstStartUsesTheDefaults()
{
    Start start;
    auto window = start.window();

    // With no vesk.ini the defaults apply: backup/ under the program folder, created on disk, with
    // command "a" and an empty dialog switch.
    QCOMPARE(probe(*window).BackupFolder, start.folder / "backup/");
    QCOMPARE(probe(*window).ArchiveCommand, std::string("a"));
    QCOMPARE(probe(*window).DialogSwitch, std::string(""));
    QVERIFY(std::filesystem::is_directory(start.folder / "backup"));
    // The first list shows DataFile and the second the backup folder.
    QCOMPARE(probe(*window).FileListBox1.directory(), start.folder / "DataFile");
    QCOMPARE(probe(*window).FileListBox2.directory(), start.folder / "backup/");
    QCOMPARE(window->windowTitle(), QString::fromUtf8("Vesk ver1.00"));
    QVERIFY(!probe(*window).EndStatus);
    // The archiver is asked its version exactly once and is given no command lines.
    QCOMPARE(start.archiver.versionQueries, 1);
    QVERIFY(start.archiver.commandLines.empty());
}

void StartupTest::unusableBackupFolderFallsBackSilently_data()
{
    QTest::addColumn<QString>("configured");
    QTest::newRow("missing folder") << "gone/";
    QTest::newRow("plain file") << "plain";
}

void StartupTest::unusableBackupFolderFallsBackSilently()
{
    QFETCH(QString, configured);
    Start start;
    start.folder.writeFile("plain", "not a folder");
    const std::string configuredPath = start.folder / configured.toStdString();
    // Only Backup is unusable here; the ua and Dialog values are kept and come back on close.
    start.folder.writeFile("vesk.ini", "[OPTION]\nBackup=" + configuredPath + "\nua=u\nDialog=-n\n");
    auto window = start.window();

    // A missing folder and a plain file are both replaced by the default backup/, with no error
    // box.
    QCOMPARE(probe(*window).BackupFolder, start.folder / "backup/");
    QCOMPARE(probe(*window).FileListBox2.directory(), start.folder / "backup/");
    QCOMPARE(errorBoxes(start.boxes), 0);
    QCOMPARE(window->windowTitle(), QString::fromUtf8("Vesk ver1.00"));

    window->show();
    QVERIFY(window->close());
    // Closing writes the fallback folder into vesk.ini, over the configured one.
    QCOMPARE(start.folder.readFile("vesk.ini"), settingsText(start.folder / "backup/", "u", "-n"));
}

void StartupTest::missingDefinitionFolderCutsStartUpShort_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("interactive") << false;
    QTest::newRow("batch switch") << true;
}

void StartupTest::missingDefinitionFolderCutsStartUpShort()
{
    QFETCH(bool, batch);
    Start start;
    // The saves folder holds an archive, so the empty ListBox2 below shows that the backup folder
    // was never listed.
    std::filesystem::remove(start.folder / "DataFile");
    start.folder.makeFolder("saves");
    start.folder.writeFile("saves/old.lzh", "x");
    start.folder.writeFile("vesk.ini", "[OPTION]\nBackup=" + (start.folder / "saves/") + "\nua=u\n");
    auto window = start.window(batch ? std::vector<std::string>{"/b"} : std::vector<std::string>{});

    // Exactly one error box appears, captioned with the application title. The window title stays
    // "Vesk", and even with /b no end status is set.
    QCOMPARE(start.boxes.shown().size(), std::size_t(1));
    QCOMPARE(start.boxes.shown()[0].text, std::string("ﾌｧｲﾙが見つかりません."));
    QCOMPARE(start.boxes.shown()[0].caption, std::string("Vesk ver1.00"));
    QCOMPARE(start.boxes.shown()[0].flags, 16);
    QCOMPARE(window->windowTitle(), QString::fromUtf8("Vesk"));
    QCOMPARE(probe(*window).BatchMode, batch);
    QVERIFY(!probe(*window).EndStatus);
    QCOMPARE(control<QListWidget>(*window, "ListBox1")->count(), 0);
    QCOMPARE(control<QListWidget>(*window, "ListBox2")->count(), 0);
    QVERIFY(start.archiver.commandLines.empty());

    // The settings were read, so the close writes them back unchanged.
    window->show();
    QVERIFY(window->close());
    // Dialog was absent from the file, so it is written back empty.
    QCOMPARE(start.folder.readFile("vesk.ini"), settingsText(start.folder / "saves/", "u", ""));
}

void StartupTest::unusableDefaultBackupFolderCutsStartUpShort()
{
    Start start;
    // A plain file named backup blocks the default folder itself. That leaves nothing further to
    // fall back to, so one error box appears and startup stops, with /b as well, while
    // BackupFolder still names the path.
    start.folder.writeFile("backup", "a plain file where the folder belongs");
    auto window = start.window({"/b"});

    QCOMPARE(errorBoxes(start.boxes), 1);
    QCOMPARE(start.boxes.shown().back().text, std::string("ﾌｧｲﾙ名が無効です."));
    QCOMPARE(probe(*window).BackupFolder, start.folder / "backup/");
    QCOMPARE(window->windowTitle(), QString::fromUtf8("Vesk"));
    QVERIFY(!probe(*window).EndStatus);
    QVERIFY(start.archiver.commandLines.empty());
}

void StartupTest::closeWritesTheThreeKeysInOrder()
{
    Start start;
    auto window = start.window();
    window->show();
    // Changing two values through the probe before closing shows that close writes the window's
    // current values, not the ones read at start.
    probe(*window).ArchiveCommand = std::string("u");
    probe(*window).DialogSwitch = std::string("-n");
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    QCOMPARE(start.folder.readFile("vesk.ini"), settingsText(start.folder / "backup/", "u", "-n"));
}

void StartupTest::failedWriteKeepsTheWindowOpen()
{
    Start start;
    auto window = start.window();
    window->show();
    // Root may write anywhere, so a folder stands where the file should be.
    start.folder.makeFolder("vesk.ini");

    // When the write fails, close returns false: the close is refused, the window stays visible
    // and one error box names the file.
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QCOMPARE(errorBoxes(start.boxes), 1);
    QCOMPARE(start.boxes.shown().back().text, (start.folder / "vesk.ini") + " に書き込めません.");

    // Once the cause is gone the window closes.
    std::filesystem::remove(start.folder / "vesk.ini");
    // The next close tries the write again, and this time it succeeds.
    QVERIFY(window->close());
    QVERIFY(start.folder.exists("vesk.ini"));
}

void StartupTest::controlsAndMenusAtStart()
{
    Start start;
    auto window = start.window();
    // Each name has to be found as a widget, the two menus included.
    for (const char* name : {"Bevel1", "TabControl1", "ListBox1", "ListBox2", "StatusBar1", "MainMenu1", "PopupMenu1"})
        QVERIFY2(window->findChild<QWidget*>(name), name);
    const std::pair<QAction*, QKeySequence> shortcuts[] = {{control<QAction>(*window, "backup1"), Qt::Key_F5},
        {control<QAction>(*window, "backup2"), Qt::Key_F6}, {control<QAction>(*window, "restore1"), Qt::Key_F7},
        {control<QAction>(*window, "restore2"), Qt::Key_F8}, {control<QAction>(*window, "DF"), Qt::Key_Delete},
        {control<QAction>(*window, "K2"), Qt::Key_F4}, {control<QAction>(*window, "option"), Qt::Key_F2},
        {control<QAction>(*window, "K4"), Qt::Key_F1}, {control<QAction>(*window, "K5"), Qt::Key_F12}};
    for (const auto& [item, key] : shortcuts)
        QCOMPARE(item->shortcut(), key);
    // At start Backup is enabled and Restore disabled, together with tab 0 current, ListBox1 shown
    // and ListBox2 hidden.
    QVERIFY(control<QMenu>(*window, "Backup")->menuAction()->isEnabled());
    QVERIFY(!control<QMenu>(*window, "Restore")->menuAction()->isEnabled());
    QVERIFY(!control<QAction>(*window, "DF")->isEnabled());
    QVERIFY(control<QAction>(*window, "backup4")->isVisible());
    QVERIFY(!control<QAction>(*window, "restore4")->isVisible());
    // isVisibleTo judges visibility relative to the window, so it works before the window is
    // shown.
    QVERIFY(control<QListWidget>(*window, "ListBox1")->isVisibleTo(window.get()));
    QVERIFY(!control<QListWidget>(*window, "ListBox2")->isVisibleTo(window.get()));
    QCOMPARE(control<QListWidget>(*window, "ListBox1")->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(control<QTabBar>(*window, "TabControl1")->currentIndex(), 0);
    QCOMPARE(window->font().pixelSize(), 12);
    window->show();
    // Once shown, the window gives its first focus to the tab bar.
    QCOMPARE(window->focusWidget(), control<QTabBar>(*window, "TabControl1"));
}

// The built program in a program folder of its own, started with the batch
// switch and without any display.
void StartupTest::batchRunWithoutDisplay_data()
{
    QTest::addColumn<bool>("withDataFile");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardError");
    const QString noGame = QString::fromUtf8("Vesk ver1.00: 対応しているソフトがありません");
    QTest::newRow("no DataFile") << false << "" << 1 << QString::fromUtf8("Vesk ver1.00: ﾌｧｲﾙが見つかりません.");
    QTest::newRow("empty DataFile") << true << "" << 0 << noGame;
    // The run falls back to the default folder and leaves the file alone.
    QTest::newRow("Backup naming a missing folder") << true << "[OPTION]\nBackup=/no/such/folder/\n" << 0 << noGame;
}

void StartupTest::batchRunWithoutDisplay()
{
    QFETCH(bool, withDataFile);
    QFETCH(QString, settings);
    QFETCH(int, exitCode);
    QFETCH(QString, standardError);
    TempProgramFolder folder;
    // Copying the program makes the temporary folder its own folder, where it looks for DataFile
    // and vesk.ini and makes backup.
    std::filesystem::copy_file(VESK_PROGRAM, folder / "vesk");
    if (withDataFile)
        folder.makeFolder("DataFile");
    if (!settings.isEmpty())
        folder.writeFile("vesk.ini", settings.toStdString());

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // As a scheduler starts it: no display and no runtime folder.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(folder / "vesk"), {"/b"});
    // The 60-second limit makes a hung program fail this test instead of blocking the whole run.
    QVERIFY(program.waitForFinished(60000));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // Without DataFile the run exits 1 with the not-found message; otherwise it exits 0 and
    // reports that no supported software was found.
    QCOMPARE(program.exitCode(), exitCode);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // Standard error carries the run's own report and nothing else.
    QCOMPARE(errors.trimmed(), standardError);
    // A batch run never writes settings: vesk.ini exists only when the row wrote one, and it keeps
    // that row's bytes.
    QCOMPARE(folder.exists("vesk.ini"), !settings.isEmpty());
    QCOMPARE(folder.readFile("vesk.ini"), settings.toStdString());
    // The default backup folder is made in every row, even the one that exits with 1.
    QVERIFY(folder.exists("backup"));
}

// As a scheduler may start it: display variables left over from a session
// that is gone. The run goes on without a display and backs the game up.
void StartupTest::batchRunWithAnUnreachableDisplay_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::newRow("X display") << QStringList{"DISPLAY=:1999"};
    QTest::newRow("Wayland display") << QStringList{"WAYLAND_DISPLAY=wayland-1999"};
    QTest::newRow("both") << QStringList{"DISPLAY=:1999", "WAYLAND_DISPLAY=wayland-1999", "XDG_SESSION_TYPE=wayland"};
    QTest::newRow("X platform named") << QStringList{"DISPLAY=:1999", "QT_QPA_PLATFORM=xcb"};
}

void StartupTest::batchRunWithAnUnreachableDisplay()
{
    QFETCH(QStringList, variables);
    // The test relies on display :1999 being unreachable, so it is skipped when that display's
    // socket exists.
    if (std::filesystem::exists("/tmp/.X11-unix/X1999"))
        QSKIP("an X server runs on display :1999");
    TempProgramFolder folder;
    std::filesystem::copy_file(VESK_PROGRAM, folder / "vesk");
    folder.makeFolder("runtime");
    folder.writeFile("saves/check.dat", "");
    folder.writeFile("saves/slot.sav", "progress");
    // A definition file naming the saves folder and its two files; the run has to back it up into
    // backup/Quest.lzh.
    folder.writeFile("DataFile/quest.txt", "GSP-DATA\nQuest\n" + folder / "saves" + "\ncheck.dat\nslot.sav\n#EOF\n");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(name);
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "runtime"));
    for (const QString& variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(folder / "vesk"), {"/b"});
    QVERIFY(program.waitForFinished(60000));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(folder.exists("backup/Quest.lzh"));
    // The run does not write vesk.ini.
    QVERIFY(!folder.exists("vesk.ini"));
}

// As cron starts it, with a runtime folder Qt finds too loose and warns
// about: a run that succeeds writes nothing on either stream, the first
// time and when nothing changed since.
void StartupTest::batchRunIsQuietOnSuccess()
{
    TempProgramFolder folder;
    std::filesystem::copy_file(VESK_PROGRAM, folder / "vesk");
    folder.makeFolder("runtime");
    // Mode 0755 is the looseness that makes Qt warn; the run must still print nothing.
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms(0755));
    folder.writeFile("saves/check.dat", "");
    folder.writeFile("saves/slot.sav", "progress");
    folder.writeFile("DataFile/quest.txt", "GSP-DATA\nQuest\n" + folder / "saves" + "\ncheck.dat\nslot.sav\n#EOF\n");

    // A fresh environment holding only HOME, PATH and XDG_RUNTIME_DIR, in place of the test's own.
    QProcessEnvironment environment;
    environment.insert("HOME", QString::fromStdString(folder.path()));
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(folder / "runtime"));
    // The second run finds the archive already there and nothing changed, and it must stay silent
    // too.
    for (int run = 0; run < 2; ++run) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QString::fromStdString(folder / "vesk"), {"/b"});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
        QCOMPARE(program.readAllStandardError(), QByteArray());
    }
    QVERIFY(folder.exists("backup/Quest.lzh"));
}

QTEST_MAIN(StartupTest)
// A restore killed between its renames left a save set of two versions; the
// next start finishes it from the journal in the program folder, before the
// window shows anything.
void StartupTest::aRestoreKilledDuringItsRenamesIsFinishedOnStart()
{
    Start start;
    const std::string saves = start.folder / "saves/";
    // Each save gets its new content both in place and in a .unlha- file. Then b.sav is set back
    // to old and a's .unlha- file is removed, so a looks renamed already and b does not.
    for (const char* name : {"a.sav", "b.sav"}) {
        start.folder.writeFile(std::string("saves/") + name, "new");
        start.folder.writeFile(std::string("saves/.unlha-") + name[0] + "AAAAA", "new");
    }
    start.folder.writeFile("saves/b.sav", "old");
    std::filesystem::remove(saves + ".unlha-aAAAAA");  // a.sav was renamed already
    // The child commits the journal and leaves through _exit, which skips destructors and any
    // cleanup, as a process killed at that point would.
    const pid_t child = fork();
    if (child == 0) {
        // Killed after its first rename: no cleanup of any kind.
        unlha::RenameJournal journal(journalFolderOf(start.folder.path()));
        journal.add(saves + ".unlha-aAAAAA", saves + "a.sav");
        journal.add(saves + ".unlha-bAAAAA", saves + "b.sav");
        journal.commit();
        _exit(0);
    }
    // Waiting for the child ensures the journal is on disk before the window starts.
    QCOMPARE(waitpid(child, nullptr, 0), child);

    auto window = start.window();
    // Startup replays the journal: b.sav gets its new content, the leftover file is gone and the
    // journal folder is empty, with no error box for a's rename that was already done.
    QCOMPARE(start.folder.readFile("saves/b.sav"), std::string("new"));
    QVERIFY(!std::filesystem::exists(saves + ".unlha-bAAAAA"));
    QVERIFY(std::filesystem::is_empty(journalFolderOf(start.folder.path())));
    QCOMPARE(errorBoxes(start.boxes), 0);
}

#include "StartupTest.moc"
