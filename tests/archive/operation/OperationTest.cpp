/*
 * Tests ArchiveOperation as built by backupOperation and restoreOperation, with a scripted
 * archiver that records what it is asked to run and answers with set outcomes and progress. Each
 * test queues tasks through run(task, number, count) and then reads result(), which gathers each
 * failed task's name and reason plus a changed flag. Refusals such as a wrong command word, a
 * forbidden character or a failing step are expected before the archiver is called, so no command
 * line is recorded for them. The progress tests check how totals are measured from save files or
 * from the archive listing, and how the running done figure adds up member by member.
 */
#include "archive/ArchiveOperation.h"
#include "archive/Archiver.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <utility>

using namespace vesk;

namespace {

// Backup folder, command word and switches; with the switches empty, a double space appears in
// every expected command line below.
const ArchiveSettings Settings{"/b/", "a", ""};

// Stands in for the archiver: records every command line, reports the
// members it is given as done in two halves, and answers each command with
// the outcome set for the command's archive word.
class ScriptedArchiver : public Archiver {
public:
    // Fixed value; no test here depends on it.
    std::uint16_t version() override { return 200; }

    // Reports progress only when a callback was given. Outcomes are tried in key order, and the
    // first key found anywhere in the command line wins. Any other command gets a default Outcome,
    // which the tests treat as success.
    unlha::Outcome run(const std::string& commandLine, const MemberProgress& progress) override
    {
        commandLines.push_back(commandLine);
        progressGiven.push_back(static_cast<bool>(progress));
        if (progress)
            for (const auto& [member, size] : reported) {
                // Three calls per member (start, half, whole). For a 30-byte member that is 0, 15,
                // 30.
                progress(member, 0, size);
                progress(member, size / 2, size);
                progress(member, size, size);
            }
        for (const auto& [part, outcome] : outcomes)
            if (commandLine.find(part) != std::string::npos)
                return outcome;
        return {};
    }

    // Records each measured archive so tests can see whether, and on what path, a restore asked
    // for the listing. It always lists one member of size unpacked.
    unlha::Listing members(const std::string& archivePath) override
    {
        measured.push_back(archivePath);
        unlha::Listing listing;
        listing.members.push_back({"/s/all", unpacked, false});
        return listing;
    }

    std::vector<std::string> commandLines;
    std::vector<bool> progressGiven;
    // Members and sizes fed to the progress callback, in this order.
    std::vector<std::pair<std::string, std::uint64_t>> reported;
    // Keyed by a fragment of the command line, such as a quoted archive path or a switch.
    std::map<std::string, unlha::Outcome> outcomes;
    // Size of the single listed member; zero makes the restore total unknown.
    std::uint64_t unpacked = 0;
    std::vector<std::string> measured;
};

// Builds an outcome with a nonzero code and exactly one failure.
unlha::Outcome failed(int code, unlha::Failure failure)
{
    unlha::Outcome outcome;
    outcome.code = code;
    outcome.failures.push_back(std::move(failure));
    return outcome;
}

// Default folder "/s/" and no save lines; the third GameEntry field is left empty.
GameEntry game(const std::string& title, const std::string& folder = "/s/", std::vector<std::string> lines = {})
{
    return {title, folder, "", std::move(lines)};
}

// Joins name and reason with a full-width colon, the same way the expected strings are written.
std::vector<std::string> failureLines(const OperationResult& result)
{
    std::vector<std::string> lines;
    for (const TaskFailure& failure : result.failures)
        lines.push_back(failure.name + "：" + failure.reason);
    return lines;
}

}  // namespace

TEST(Backup, RunsEachGameInTurnAndKeepsWhyOthersFailed)
{
    ScriptedArchiver fake;
    // The closing quote in the key matches only this game's quoted archive path, so other games
    // fall through to success.
    fake.outcomes["/b/Broken\""] = failed(7, {unlha::FailureKind::SourceUnreadable, "/s/x/a.sav", EACCES});
    fake.outcomes["/b/Empty\""] = failed(6, {unlha::FailureKind::NothingToPack, "/b/Empty.lzh"});
    // An empty callback means nobody watches progress.
    ArchiveOperation backup = backupOperation(fake, {});

    const std::vector<GameEntry> games{
        game("Good", "/s/g/", {"a.sav"}), game("Broken", "/s/x/", {"a.sav"}), game("Empty"), game("Good 2")};
    for (std::size_t i = 0; i < games.size(); ++i)
        backup.run(backupTask(Settings, games[i]), static_cast<int>(i) + 1, 4);

    // Backup lines take the form word, switches, "-+ -x1", the quoted archive path without
    // extension, and then each save line joined to the game folder, quoted and followed by a
    // space. A game with no lines still runs.
    EXPECT_EQ(fake.commandLines,
        (std::vector<std::string>{"a  -+ -x1 \"/b/Good\" \"/s/g/a.sav\" ", "a  -+ -x1 \"/b/Broken\" \"/s/x/a.sav\" ",
            "a  -+ -x1 \"/b/Empty\" ", "a  -+ -x1 \"/b/Good 2\" "}));
    // Failures keep run order, and each reason is built from the failure kind and its path and
    // errno.
    EXPECT_EQ(failureLines(backup.result()),
        (std::vector<std::string>{
            "Broken：/s/x/a.sav を読み込めません（アクセスが拒否されました）", "Empty：圧縮するファイルがありません"}));
    // True because Good and Good 2 succeeded, even though two others failed.
    EXPECT_TRUE(backup.result().changed);
    // Nobody watches: the archiver is given no progress to report to.
    EXPECT_EQ(fake.progressGiven, std::vector<bool>(4, false));
}

TEST(Backup, NothingChangedWhenEveryCommandFailed)
{
    ScriptedArchiver fake;
    // "-x1" is in every backup line, so every command fails.
    fake.outcomes["-x1"] = failed(5, {unlha::FailureKind::ArchiveNotWritten, "/b/Game.lzh"});
    ArchiveOperation backup = backupOperation(fake, {});
    backup.run(backupTask(Settings, game("Game")), 1, 1);
    EXPECT_FALSE(backup.result().changed);
    EXPECT_EQ(failureLines(backup.result()), std::vector<std::string>{"Game：アーカイブ /b/Game.lzh を書き込めません"});

    // An operation that ran nothing also reports no change and no failures.
    ArchiveOperation none = backupOperation(fake, {});
    EXPECT_FALSE(none.result().changed);
    EXPECT_TRUE(none.result().failures.empty());
}

TEST(Backup, RunsOnlyPackingCommandWords)
{
    // The command word is the text before the first space. Upper-case a and u pass, any other word
    // is refused, and a leading space leaves an empty word.
    struct Case {
        std::string archiveCommand;
        std::string refusal;  // empty: the command runs
    };
    const Case cases[] = {
        {"a", ""},
        {"u", ""},
        {"A", ""},
        {"U", ""},
        // Switches after the word are the archiver's business.
        {"a -o5", ""},
        {"ua=x", "圧縮コマンドではありません（ua=x）"},
        {"x", "圧縮コマンドではありません（x）"},
        {"e", "圧縮コマンドではありません（e）"},
        {"add", "圧縮コマンドではありません（add）"},
        {"", "圧縮コマンドではありません（）"},
        {" a", "圧縮コマンドではありません（）"},
    };
    for (const Case& c : cases) {
        ScriptedArchiver fake;
        ArchiveOperation backup = backupOperation(fake, {});
        // With switches "-n", the accepted task's exact command line is expected to reach the
        // archiver unchanged.
        const ArchiveTask task = backupTask({"/b/", c.archiveCommand, "-n"}, game("Game", "/s/", {"a"}));
        backup.run(task, 1, 1);
        if (c.refusal.empty()) {
            EXPECT_EQ(fake.commandLines, std::vector<std::string>{task.commandLine}) << c.archiveCommand;
            EXPECT_TRUE(backup.result().failures.empty()) << c.archiveCommand;
        } else {
            // A refused word is caught before the archiver: nothing is recorded and nothing
            // changes.
            EXPECT_TRUE(fake.commandLines.empty()) << c.archiveCommand;
            EXPECT_EQ(failureLines(backup.result()), std::vector<std::string>{"Game：" + c.refusal});
            EXPECT_FALSE(backup.result().changed);
        }
    }
}

TEST(Backup, NamesThatWouldLeaveTheArchivePathAreRefused)
{
    ScriptedArchiver fake;
    ArchiveOperation backup = backupOperation(fake, {});
    backup.run(backupTask(Settings, game("../../elsewhere/Escaped", "/s/", {"a"})), 1, 4);
    backup.run(backupTask(Settings, game("Say \"hi\"", "/s/", {"a"})), 2, 4);
    // The quote here is in the backup folder, not the title, yet the task is still refused with
    // the quote reason.
    backup.run(backupTask({"/b\"x/", "a", ""}, game("Game", "/s/", {"a"})), 3, 4);
    // Dots alone stay inside the folder: "/b/..".lzh is a file there.
    backup.run(backupTask(Settings, game("..", "/s/", {"a"})), 4, 4);

    // Only the ".." game ran; "/s/" joined with line "a" gives "/s/a".
    EXPECT_EQ(fake.commandLines, std::vector<std::string>{"a  -+ -x1 \"/b/..\" \"/s/a\" "});
    EXPECT_EQ(failureLines(backup.result()),
        (std::vector<std::string>{"../../elsewhere/Escaped：名前に使えない文字（/）があります",
            "Say \"hi\"：名前に使えない文字（\"）があります", "Game：名前に使えない文字（\"）があります"}));
}

TEST(Restore, RunsEachArchiveAndRefusesQuotedNames)
{
    ScriptedArchiver fake;
    fake.outcomes["Damaged"] = failed(4, {unlha::FailureKind::MemberCorrupt, "/s/d/a.sav"});
    ArchiveOperation restore = restoreOperation(fake, {});
    // The file name is used as given, keeping ".LZH" upper case, while archiveNamed adds ".lzh".
    restore.run(restoreTask(Settings, {"Good", "Good.LZH"}), 1, 3);
    restore.run(restoreTask(Settings, {"say \"hi\"", "say \"hi\".lzh"}), 2, 3);
    restore.run(restoreTask({"/b/", "ua=x", "-n"}, archiveNamed("Damaged")), 3, 3);

    // The restore command is built whatever the backup command word says.
    EXPECT_EQ(
        fake.commandLines, (std::vector<std::string>{"x -+ -u0  \"/b/Good.LZH\"", "x -+ -u0 -n \"/b/Damaged.lzh\""}));
    EXPECT_EQ(failureLines(restore.result()),
        (std::vector<std::string>{"say \"hi\"：名前に使えない文字（\"）があります",
            "Damaged：アーカイブが壊れています（/s/d/a.sav のCRCエラー）"}));
    EXPECT_TRUE(restore.result().changed);
}

TEST(Operation, StepsRunInOrderBeforeTheArchiverAndTheFirstRefusalStopsTheTask)
{
    ScriptedArchiver fake;
    std::vector<std::string> ran;
    const TaskStep note = [&](const ArchiveTask& task) -> std::optional<std::string> {
        ran.push_back("note " + task.name);
        return std::nullopt;
    };
    const TaskStep refuseOld = [&](const ArchiveTask& task) -> std::optional<std::string> {
        ran.push_back("check " + task.name);
        if (task.name == "Old")
            return "古すぎます";
        return std::nullopt;
    };
    // Steps run per task in list order before the archiver. A step's text becomes the task's
    // failure reason.
    ArchiveOperation operation(fake, {note, refuseOld}, {});
    operation.run(restoreTask(Settings, archiveNamed("Old")), 1, 2);
    operation.run(restoreTask(Settings, archiveNamed("New")), 2, 2);

    // Both steps ran for Old because the refusing step is last; the archiver ran only for New.
    EXPECT_EQ(ran, (std::vector<std::string>{"note Old", "check Old", "note New", "check New"}));
    EXPECT_EQ(fake.commandLines, std::vector<std::string>{"x -+ -u0  \"/b/New.lzh\""});
    EXPECT_EQ(failureLines(operation.result()), std::vector<std::string>{"Old：古すぎます"});
}

TEST(Progress, ReportsTheWholeGameMeasuredFromItsSaveFiles)
{
    TempFolder saves;
    saves.write("a.sav", std::string(100, 'a'));
    saves.write("folder/b.sav", std::string(30, 'b'));
    saves.write("folder/deeper/c.sav", std::string(20, 'c'));
    ScriptedArchiver fake;
    // The sizes given here match the written files, so done adds up to the measured total.
    fake.reported = {{saves / "a.sav", 100}, {saves / "folder/b.sav", 30}, {saves / "folder/deeper/c.sav", 20}};
    std::vector<ArchiveProgress> reports;
    ArchiveOperation backup =
        backupOperation(fake, [&](const ArchiveProgress& progress) { reports.push_back(progress); });

    // "folder" counts everything below it, 30 + 20, and the missing gone.sav adds nothing, so 100
    // + 50 = 150. The number and count given here are copied into every report.
    backup.run(backupTask(Settings, game("Game", saves.path(), {"a.sav", "folder", "gone.sav"})), 2, 3);

    ASSERT_EQ(reports.size(), std::size_t(9));
    for (const ArchiveProgress& report : reports) {
        EXPECT_EQ(report.name, "Game");
        EXPECT_EQ(report.number, 2);
        EXPECT_EQ(report.count, 3);
        EXPECT_EQ(report.total, 150u);
    }
    std::vector<std::uint64_t> done;
    for (const ArchiveProgress& report : reports)
        done.push_back(report.done);
    // Done is bytes of finished members plus the current member's progress: a gives 0, 50, 100; b
    // gives 100, 115, 130; c gives 130, 140, 150.
    EXPECT_EQ(done, (std::vector<std::uint64_t>{0, 50, 100, 100, 115, 130, 130, 140, 150}));
    EXPECT_EQ(reports[4].member, saves / "folder/b.sav");
    EXPECT_EQ(fake.progressGiven, std::vector<bool>{true});
}

// Wildcards match as the archiver matches them: letter case aside, "*.*"
// for every name, and a matched folder with all below it.
TEST(Progress, WildcardsCountTheFilesTheyMatch)
{
    TempFolder saves;
    saves.write("one.SAV", std::string(10, '1'));
    saves.write("two.sav", std::string(20, '2'));
    saves.write("notes.txt", std::string(40, 'n'));
    saves.write("slots/a", std::string(100, 'a'));
    const struct {
        const char* line;
        std::uint64_t total;
    } cases[] = {{"*.sav", 30}, {"*.*", 170}, {"*", 170}, {"s?ots", 100}, {"none*", 0}};
    for (const auto& c : cases) {
        ScriptedArchiver fake;
        // One reported member so the callback fires and total gets set.
        fake.reported = {{"x", 1}};
        std::uint64_t total = 0;
        ArchiveOperation backup =
            backupOperation(fake, [&](const ArchiveProgress& progress) { total = progress.total; });
        backup.run(backupTask(Settings, game("Game", saves.path(), {c.line})), 1, 1);
        EXPECT_EQ(total, c.total) << c.line;
    }
}

TEST(Progress, RestoreMeasuresTheArchiveOnlyWhenTheArchiverReports)
{
    ScriptedArchiver fake;
    fake.unpacked = 1000;
    std::vector<ArchiveProgress> reports;
    ArchiveOperation quiet =
        restoreOperation(fake, [&](const ArchiveProgress& progress) { reports.push_back(progress); });
    // No reported members means no progress calls, and the archive is never measured.
    quiet.run(restoreTask(Settings, {"Game", "Game.LZH"}), 1, 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(fake.measured.empty());

    fake.reported = {{"/s/a", 600}, {"/s/b", 400}};
    ArchiveOperation restore =
        restoreOperation(fake, [&](const ArchiveProgress& progress) { reports.push_back(progress); });
    restore.run(restoreTask(Settings, {"Game", "Game.LZH"}), 1, 1);
    EXPECT_EQ(fake.measured, std::vector<std::string>{"/b/Game.LZH"});
    ASSERT_EQ(reports.size(), std::size_t(6));
    EXPECT_EQ(reports.back().done, 1000u);
    EXPECT_EQ(reports.back().total, 1000u);
    // After the first member's three reports, done is 600 of the listed 1000.
    EXPECT_EQ(reports[2].done, 600u);
}

TEST(Progress, AMeasureThatFallsShortGrowsWithTheWork)
{
    ScriptedArchiver fake;
    fake.unpacked = 0;
    fake.reported = {{"/s/a", 10}};
    std::vector<ArchiveProgress> reports;
    ArchiveOperation unknown =
        restoreOperation(fake, [&](const ArchiveProgress& progress) { reports.push_back(progress); });
    // A listing of 0 gives an unknown total, which stays 0 even as done reaches 10.
    unknown.run(restoreTask(Settings, archiveNamed("Game")), 1, 1);
    // Unknown stays unknown.
    EXPECT_EQ(reports.back().total, 0u);

    fake.unpacked = 4;
    reports.clear();
    ArchiveOperation shortMeasure =
        restoreOperation(fake, [&](const ArchiveProgress& progress) { reports.push_back(progress); });
    shortMeasure.run(restoreTask(Settings, archiveNamed("Game")), 1, 1);
    // The measure 4 is passed by done: the half-way report of 5 raises total to 5, and at the end
    // total grows to 10 with done.
    EXPECT_EQ(reports[1].total, 5u);
    EXPECT_EQ(reports.back().done, 10u);
    EXPECT_EQ(reports.back().total, 10u);
}
