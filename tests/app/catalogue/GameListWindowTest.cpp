/*
 * Tests the main window's game list. Each test fills a temporary program folder's DataFile folder
 * through Program, starts a TForm1 over a fake archiver and scripted message boxes, and then
 * checks several results: the ListBox1 lines, the parsed Games entries, the boxes shown, text
 * written to standard error and errors thrown. The window builds its list while it is constructed,
 * so definitions written before start() are seen at once. Files written afterwards show only after
 * LoadGameList or after the report action is triggered again. The helpers find controls by object
 * name through control<>.
 */
#include "app/DefinitionReportWindow.h"
#include "app/MainWindow.h"
#include "platform/Application.h"
#include "platform/Error.h"
#include "platform/ListText.h"

#include "Controls.h"
#include "FakeArchiver.h"
#include "ScriptedMessageBoxes.h"
#include "TempProgramFolder.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QtTest>

#include <filesystem>
#include <iostream>
#include <sstream>

using namespace vesk;
using namespace vesk::test;

namespace {

// Expected text of the box shown when no definition is accepted; it is compared on the first build
// and on each rebuild.
const char* const NoGameNotice = "対応しているソフトがありません";
// Expected start of the error reported for a damaged definition; the file name follows in
// full-width brackets, then a period in a box or a newline on standard error.
const char* const ListIndexError = "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています";
// Fails with the list error if it is ever read.
const char* const ReadWouldFail = "GSP-DATA\n";

// A program folder with a definition folder and, for each game made
// installed, a save folder saves/<name>/ holding its check file.
struct Program {
    // The `/` operator joins a relative path onto the temporary folder and yields a std::string,
    // which is compared directly with window members.
    TempProgramFolder folder;
    // Records each message box the window asks for, so tests can count boxes and read their text,
    // caption and flags.
    ScriptedMessageBoxes boxes;
    // Passed to the window through borrowed(); its commandLines field holds one entry per backup
    // the window runs.
    FakeArchiver archiver;

    // Creates the definition folder up front, so a start with no definitions scans an empty folder
    // rather than a missing one.
    Program() { folder.makeFolder("DataFile"); }

    // Absolute save folder for a definition, without a trailing slash; tests append "/" to compare
    // it with Games[].Folder.
    std::string saveFolder(const std::string& name) const { return folder / ("saves/" + name); }

    // A definition whose check file exists, with the save files a.sav and b.sav.
    void installed(const std::string& fileName, const std::string& title) const
    {
        // Each installed game gets its own save folder, named after its definition file, holding
        // the check file that marks it as installed.
        const std::string saves = "saves/" + fileName;
        folder.writeFile(saves + "/check.dat", "x");
        folder.writeFile(
            "DataFile/" + fileName, "GSP-DATA\n" + title + "\n" + folder / saves + "\ncheck.dat\na.sav\nb.sav\n#EOF\n");
    }
    // A well-formed definition whose check file does not exist.
    void notInstalled(const std::string& fileName, const std::string& title) const
    {
        // Every not-installed definition points at the same saves/absent folder, which is never
        // created.
        folder.writeFile(
            "DataFile/" + fileName, "GSP-DATA\n" + title + "\n" + folder / "saves/absent" + "\ncheck.dat\n#EOF\n");
    }
    void definition(const std::string& fileName, const std::string& text) const
    {
        folder.writeFile("DataFile/" + fileName, text);
    }

    // Arguments are set before the window is built because the constructor acts on them; "/b"
    // makes it run the backups as a batch.
    std::unique_ptr<TForm1> start(std::vector<std::string> arguments = {})
    {
        application().setArguments(std::move(arguments));
        return std::make_unique<TForm1>(borrowed(archiver));
    }
};

// One string per ListBox1 row, as displayed.
QStringList shownLines(const TForm1& window)
{
    QStringList lines;
    for (int row = 0; row < control<QListWidget>(window, "ListBox1")->count(); ++row)
        lines << control<QListWidget>(window, "ListBox1")->item(row)->text();
    return lines;
}

// Walks the rows, not Games, so it checks that Games[row] lines up with each visible row.
std::vector<std::string> titles(const TForm1& window)
{
    std::vector<std::string> result;
    for (int row = 0; row < control<QListWidget>(window, "ListBox1")->count(); ++row)
        result.push_back(window.Games[row].Title);
    return result;
}

// Returns the message of a thrown vesk Error, or "no error"; exceptions of any other type escape
// and fail the test.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "no error";
}

// After a build or rebuild the list must have no current row and no selection, even if rows were
// selected before.
void expectNothingCurrent(const TForm1& window)
{
    QCOMPARE(control<QListWidget>(window, "ListBox1")->currentRow(), -1);
    QVERIFY(control<QListWidget>(window, "ListBox1")->selectedItems().isEmpty());
}

}  // namespace

class GameListWindowTest : public QObject {
    Q_OBJECT

private slots:
    // The title is the caption of every box and the prefix of batch-mode lines on standard error.
    void initTestCase() { application().setTitle("Vesk ver1.00"); }

    void startUpListsAcceptedGamesInNameOrder();
    void titlesAreShownDecodedAndKeptAsBytes();
    void noAcceptedGameShowsTheNoticeOnEveryRebuild();
    void everyFileIsReadThoughHundredsComeFirst();
    void damagedDefinitionIsNamedAndTheListGoesOn();
    void oversizeDefinitionIsPassedOverLikeOneThatCannotBeOpened();
    void batchRunBacksUpTheOthersAndEndsWithStatusOne();
    void reportWindowShowsEveryFileFromTheHelpMenu();
    void refreshWithFewerGamesFromAnotherDirectory();
    void definitionFolderGoneLeavesTheListEmpty();
    void parseFillsTheSlotItIsGiven();
};

void GameListWindowTest::startUpListsAcceptedGamesInNameOrder()
{
    Program program;
    program.installed("b.txt", "Beta");
    program.installed("A.txt", "Alpha");
    program.installed("c.TXT", "Gamma");
    program.notInstalled("b0.txt", "Absent");
    program.definition("b1.txt", "GSP-DATA \nBroken\n");
    program.installed("b2.txt", "Beta");
    // A folder whose name ends in .txt is skipped.
    program.folder.makeFolder("DataFile/x.txt");
    // Files holding ReadWouldFail would raise an error box if read, so the empty box list proves
    // that dot-files, non-.txt files and names without an extension are never opened.
    program.definition(".hidden.txt", ReadWouldFail);
    program.definition("notes.lzh", ReadWouldFail);
    program.definition("readme", ReadWouldFail);

    const auto window = program.start();

    // The order A.txt, b.txt, b2.txt, c.TXT shows that names are ordered ignoring case and that
    // .TXT is accepted; the duplicate title "Beta" is listed twice.
    QCOMPARE(shownLines(*window), (QStringList{"Alpha", "Beta", "Beta", "Gamma"}));
    QCOMPARE(titles(*window), (std::vector<std::string>{"Alpha", "Beta", "Beta", "Gamma"}));
    // Row 2 is the second "Beta", from b2.txt; its Folder carries a trailing slash.
    const std::string betaSaves = program.saveFolder("b2.txt") + "/";
    QCOMPARE(window->Games[2].Folder, betaSaves);
    QCOMPARE(window->Games[2].FileLines, (std::vector<std::string>{"a.sav", "b.sav"}));
    QVERIFY(program.boxes.shown().empty());
    expectNothingCurrent(*window);
}

void GameListWindowTest::titlesAreShownDecodedAndKeptAsBytes()
{
    Program program;
    const std::string shiftJis = "\x83\x54\x83\x93\x83\x76\x83\x8B\x81\x45\x83\x4E\x83\x47\x83\x58\x83\x67";
    program.installed("1.txt", shiftJis);
    program.installed("2.txt", "星の航路");

    const auto window = program.start();

    QCOMPARE(
        shownLines(*window), (QStringList{QString::fromUtf8("サンプル・クエスト"), QString::fromUtf8("星の航路")}));
    // A Shift-JIS definition is read in UTF-8, the program's code page.
    QCOMPARE(window->Games[0].Title, std::string("サンプル・クエスト"));
    // lineText reads a row back as bytes, which must equal the UTF-8 title.
    QCOMPARE(lineText(*control<QListWidget>(*window, "ListBox1"), 0), std::string("サンプル・クエスト"));
    QCOMPARE(lineText(*control<QListWidget>(*window, "ListBox1"), 1), std::string("星の航路"));
}

void GameListWindowTest::noAcceptedGameShowsTheNoticeOnEveryRebuild()
{
    Program program;
    // Starting on the empty definition folder shows the first notice.
    const auto window = program.start();
    program.notInstalled("a.txt", "Absent");
    // A lowercase marker is not accepted, yet it causes no error box; only the notice appears.
    program.definition("b.txt", "gsp-data\n");
    // The rebuild finds nothing acceptable and shows the notice again, making two boxes in all.
    window->LoadGameList();

    QCOMPARE(control<QListWidget>(*window, "ListBox1")->count(), 0);
    QCOMPARE(program.boxes.shown().size(), std::size_t(2));
    for (const ShownBox& box : program.boxes.shown()) {
        QCOMPARE(box.text, std::string(NoGameNotice));
        QCOMPARE(box.caption, std::string("Vesk ver1.00"));
        // The notice's flags (64) differ from the error boxes' flags (16) checked below.
        QCOMPARE(box.flags, 64);
    }
}

// The 500-file limit is gone: an installed game after 600 that are not is
// listed.
void GameListWindowTest::everyFileIsReadThoughHundredsComeFirst()
{
    Program program;
    // g000.txt to g599.txt all sort before z.txt.
    for (int i = 0; i < 600; ++i)
        program.notInstalled(QString::asprintf("g%03d.txt", i).toStdString(), "Absent");
    program.installed("z.txt", "Last");

    const auto window = program.start();
    QCOMPARE(shownLines(*window), QStringList{"Last"});
    QVERIFY(program.boxes.shown().empty());
}

// A half-written definition between good ones: its error, followed by its
// name, in one box; every other game is listed, on every rebuild.
void GameListWindowTest::damagedDefinitionIsNamedAndTheListGoesOn()
{
    Program program;
    program.installed("a.txt", "Alpha");
    program.notInstalled("b.txt", "Absent");
    // The damaged file sorts between the good ones, so the list must carry on past it.
    program.definition("c.txt", ReadWouldFail);
    program.installed("d.txt", "Delta");

    const auto window = program.start();

    QCOMPARE(shownLines(*window), (QStringList{"Alpha", "Delta"}));
    QCOMPARE(program.boxes.shown().size(), std::size_t(1));
    QCOMPARE(program.boxes.shown()[0].text, std::string(ListIndexError) + "（c.txt）.");
    QCOMPARE(program.boxes.shown()[0].flags, 16);
    expectNothingCurrent(*window);

    // Selecting every row before the rebuild checks that no selection survives it.
    control<QListWidget>(*window, "ListBox1")->selectAll();
    window->LoadGameList();
    QCOMPARE(shownLines(*window), (QStringList{"Alpha", "Delta"}));
    // The error box appears again on the rebuild: two boxes in total.
    QCOMPARE(program.boxes.shown().size(), std::size_t(2));
    expectNothingCurrent(*window);
}

// A well-formed definition padded past 1 MiB is not read: it is named with
// its error, as a file that cannot be opened is, and the list goes on.
void GameListWindowTest::oversizeDefinitionIsPassedOverLikeOneThatCannotBeOpened()
{
    Program program;
    program.installed("a.txt", "Alpha");
    program.installed("b.txt", "Big");
    // 2 << 20 is 2,097,152 semicolons, above 1 MiB (1,048,576); they follow #EOF, so the content
    // would otherwise parse.
    program.definition("b.txt", program.folder.readFile("DataFile/b.txt") + std::string(2 << 20, ';') + "\n");
    program.installed("c.txt", "Gamma");

    const auto window = program.start();

    QCOMPARE(shownLines(*window), (QStringList{"Alpha", "Gamma"}));
    QCOMPARE(program.boxes.shown().size(), std::size_t(1));
    // The size error names the file and replaces the list error that parsing would give.
    QCOMPARE(program.boxes.shown()[0].text, std::string("ﾌｧｲﾙ b.txt は大きすぎて開けません."));
    QCOMPARE(program.boxes.shown()[0].flags, 16);
}

// One half-written file no longer ends the scheduled backups: the others are
// backed up, no box is shown, the file is named on standard error, status 1.
void GameListWindowTest::batchRunBacksUpTheOthersAndEndsWithStatusOne()
{
    Program program;
    program.installed("a.txt", "Alpha");
    // No #EOF line, so this file is half-written; it points at a.txt's save folder.
    program.definition("b.txt", "GSP-DATA\nHalf\n" + program.saveFolder("a.txt") + "\ncheck.dat\na.sav\n");
    program.installed("c.txt", "Gamma");
    std::ostringstream errors;
    // Standard error is redirected only around construction, because the batch run happens inside
    // the constructor.
    std::streambuf* previous = std::cerr.rdbuf(errors.rdbuf());

    const auto window = program.start({"/b"});
    std::cerr.rdbuf(previous);

    // EndStatus holds the status the batch run ends with.
    QCOMPARE(window->EndStatus, std::optional<int>(1));
    // Two backups, one each for a.txt and c.txt; b.txt is skipped.
    QCOMPARE(program.archiver.commandLines.size(), std::size_t(2));
    QVERIFY(program.boxes.shown().empty());
    // Line format: title, colon, error, bracketed file name and newline, without the period the
    // box text has.
    QCOMPARE(errors.str(), "Vesk ver1.00: " + std::string(ListIndexError) + "（b.txt）\n");
}

void GameListWindowTest::reportWindowShowsEveryFileFromTheHelpMenu()
{
    Program program;
    program.installed("a.txt", "Alpha");
    program.notInstalled("b.txt", "Absent");
    program.definition("c.txt", ReadWouldFail);
    const auto window = program.start();

    // The Help-menu action is found by its object name.
    control<QAction>(*window, "definitionReport")->trigger();
    auto* report = window->findChild<DefinitionReportWindow*>();
    QVERIFY(report);
    QVERIFY(report->isVisible());
    // One row for each definition file (a, b, c), listed or not, in name order.
    QCOMPARE(report->files->topLevelItemCount(), 3);
    // Column 1 gives why a file is unlisted; column 3 gives the check-file path that was looked
    // for.
    QCOMPARE(report->files->topLevelItem(1)->text(1),
        QString::fromUtf8("インストールされていません（確認ファイルがありません）"));
    QCOMPARE(
        report->files->topLevelItem(1)->text(3), QString::fromStdString(program.folder / "saves/absent/check.dat"));
    QCOMPARE(
        report->files->topLevelItem(2)->text(1), QString::fromUtf8("終わりの印「#EOF」の前でファイルが終わっています"));
    QCOMPARE(report->files->accessibleName(), QString::fromUtf8("定義ファイルの一覧"));
    QVERIFY(report->summary->text().contains(QString::fromUtf8("3 個のうち、一覧に出ているゲームは 1 本")));

    // Ticking onlyUnlisted hides row 0 (Alpha, listed) and keeps row 1 (not installed).
    report->onlyUnlisted->setChecked(true);
    QVERIFY(report->files->topLevelItem(0)->isHidden());
    QVERIFY(!report->files->topLevelItem(1)->isHidden());

    // Chosen again, the one window shows the files as they are now.
    program.installed("d.txt", "Delta");
    // d.txt was never loaded through LoadGameList, yet the report counts 4 files, so triggering
    // the action rescans the folder.
    control<QAction>(*window, "definitionReport")->trigger();
    QCOMPARE(window->findChildren<DefinitionReportWindow*>().size(), 1);
    QCOMPARE(report->files->topLevelItemCount(), 4);

    // Escape on the file tree hides the report window.
    QTest::keyClick(report->files, Qt::Key_Escape);
    QVERIFY(!report->isVisible());
}

void GameListWindowTest::refreshWithFewerGamesFromAnotherDirectory()
{
    Program program;
    program.installed("a.txt", "Alpha");
    program.installed("b.txt", "Beta");
    program.installed("c.txt", "Gamma");
    const auto window = program.start();
    // Sets a current row and a selection before the rebuild so that both can be seen to be
    // cleared.
    control<QListWidget>(*window, "ListBox1")->setCurrentRow(2);
    control<QListWidget>(*window, "ListBox1")->selectAll();

    // Removing b's check file makes Beta not installed.
    std::filesystem::remove(program.saveFolder("b.txt") + "/check.dat");
    // Moving the current directory away shows that LoadGameList does not depend on it.
    std::filesystem::current_path("/");
    window->LoadGameList();

    QCOMPARE(shownLines(*window), (QStringList{"Alpha", "Gamma"}));
    // Games is re-indexed to match the rows: Gamma moves from slot 2 to slot 1.
    QCOMPARE(window->Games[1].Title, std::string("Gamma"));
    expectNothingCurrent(*window);
}

void GameListWindowTest::definitionFolderGoneLeavesTheListEmpty()
{
    Program program;
    program.installed("a.txt", "Alpha");
    const auto window = program.start();
    QCOMPARE(control<QListWidget>(*window, "ListBox1")->count(), 1);

    std::filesystem::current_path("/");
    // The definition folder is deleted after the current directory has been moved off it.
    std::filesystem::remove_all(program.folder / "DataFile");

    QCOMPARE(errorOf([&] { window->LoadGameList(); }), std::string("ﾌｧｲﾙが見つかりません"));
    // The list is already emptied when the error is thrown.
    QCOMPARE(control<QListWidget>(*window, "ListBox1")->count(), 0);
    QVERIFY(program.boxes.shown().empty());
}

// A definition is opened by its bare name in the current directory.
void GameListWindowTest::parseFillsTheSlotItIsGiven()
{
    Program program;
    program.installed("a.txt", "Alpha");
    const auto window = program.start();
    // Start-up made the backup folder current after the game list.
    window->FileListBox1.update();

    // Slot 700 lies far beyond the one listed game; the call fills that slot and returns true.
    QVERIFY(window->ParseGameDefinition("a.txt", 700));
    QCOMPARE(window->Games[700].Title, std::string("Alpha"));
    // A missing file throws an Error that names the file.
    QCOMPARE(errorOf([&] { window->ParseGameDefinition("gone.txt", 1); }), std::string("ﾌｧｲﾙ gone.txt は開けません"));
}

// QTEST_MAIN creates the application object and runs each private slot in turn.
QTEST_MAIN(GameListWindowTest)
#include "GameListWindowTest.moc"
