#include <gtest/gtest.h>

#include "Support.h"
#include "unlha/command/Files.h"
#include "unlha/command/Journal.h"

namespace {

// A run killed at some point of its renames: a child enters two files in a
// journal, commits it or not, puts the first in place and dies without any
// cleanup, as SIGKILL would have it.
void killedRun(const Scratch& dir, bool committed, int renamesDone)
{
    const pid_t child = ::fork();
    if (child == 0) {
        unlha::RenameJournal journal(dir / "journal");
        journal.add(dir / "saves/.unlha-AAAAAA", dir / "saves/a.sav");
        journal.add(dir / "saves/.unlha-BBBBBB", dir / "saves/b.sav");
        if (committed)
            journal.commit();
        if (renamesDone > 0)
            ::rename((dir / "saves/.unlha-AAAAAA").c_str(), (dir / "saves/a.sav").c_str());
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

// The next start finishes what a killed restore began: a complete journal's
// renames are done, an incomplete one's hidden files removed; either way the
// set is of one version and nothing hidden stays.
TEST(RenameJournal, TheNextStartFinishesAKilledRun)
{
    struct Case {
        bool committed;
        int renamesDone;
        const char* expected;  // of a.sav and b.sav
    };
    const Case cases[] = {{true, 0, "new"}, {true, 1, "new"}, {false, 0, "old"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renamesDone + 10 * c.committed);
        Scratch dir;
        for (const char* name : {"a.sav", "b.sav"})
            writeText(dir / ("saves/" + std::string(name)), "old");
        writeText(dir / "saves/.unlha-AAAAAA", "new");
        writeText(dir / "saves/.unlha-BBBBBB", "new");
        killedRun(dir, c.committed, c.renamesDone);

        const unlha::Recovery recovery = unlha::finishJournals(dir / "journal");
        EXPECT_EQ(recovery.rolledForward, c.committed ? 1 : 0);
        EXPECT_EQ(recovery.rolledBack, c.committed ? 0 : 1);
        EXPECT_TRUE(recovery.failures.empty());
        EXPECT_EQ(readText(dir / "saves/a.sav"), c.expected);
        EXPECT_EQ(readText(dir / "saves/b.sav"), c.expected);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "saves"), {}), 2);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "journal"));
    }
}

// A name is entered before its file is made; a name that turned out to be
// taken is withdrawn, and the file that holds it, another's, is never moved
// or removed by the next start.
TEST(RenameJournal, AWithdrawnNameIsNeverTouched)
{
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed);
        Scratch dir;
        writeText(dir / "saves/a.sav", "old");
        writeText(dir / "saves/.unlha-CCCCCC", "another's");
        writeText(dir / "saves/.unlha-AAAAAA", "new");
        const pid_t child = ::fork();
        if (child == 0) {
            unlha::RenameJournal journal(dir / "journal");
            journal.add(dir / "saves/.unlha-CCCCCC", dir / "saves/a.sav");
            journal.withdraw(dir / "saves/.unlha-CCCCCC");
            journal.add(dir / "saves/.unlha-AAAAAA", dir / "saves/a.sav");
            if (committed)
                journal.commit();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);

        const unlha::Recovery recovery = unlha::finishJournals(dir / "journal");
        EXPECT_TRUE(recovery.failures.empty());
        EXPECT_EQ(readText(dir / "saves/a.sav"), committed ? "new" : "old");
        EXPECT_EQ(readText(dir / "saves/.unlha-CCCCCC"), "another's");
        EXPECT_FALSE(exists(dir / "saves/.unlha-AAAAAA"));
    }
}

// A journal of a run still going is left alone, and a finished run leaves none.
TEST(RenameJournal, ARunningRunsJournalIsLeftAlone)
{
    Scratch dir;
    writeText(dir / "saves/.unlha-AAAAAA", "new");
    {
        unlha::RenameJournal journal(dir / "journal");
        journal.add(dir / "saves/.unlha-AAAAAA", dir / "saves/a.sav");
        const unlha::Recovery recovery = unlha::finishJournals(dir / "journal");
        EXPECT_EQ(recovery.rolledForward + recovery.rolledBack, 0);
        EXPECT_TRUE(exists(dir / "saves/.unlha-AAAAAA"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir / "journal"));
}

// A restore with a journal folder leaves no journal once it has finished,
// whether it succeeded or put nothing in place.
TEST(RenameJournal, ARestoreLeavesNoJournalBehind)
{
    Scratch dir;
    writeText(dir / "saves/a.sav", "saved");
    ASSERT_EQ(run("a -n -x1 " + q(dir / "Game") + " " + q(dir / "saves/a.sav")).code, 0);
    writeText(dir / "saves/a.sav", "played");
    unlha::setJournalFolder(dir / "journal");
    unlha::setNamedTemporaries(true);
    const Outcome restored = run("x -n " + q(dir / "Game.lzh"));
    const Outcome missing = run("x -n " + q(dir / "Game.lzh") + " nothing-such");
    unlha::setNamedTemporaries(false);
    unlha::setJournalFolder("");
    EXPECT_EQ(restored.code, 0) << restored.log;
    EXPECT_NE(missing.code, 0);
    EXPECT_EQ(readText(dir / "saves/a.sav"), "saved");
    EXPECT_TRUE(std::filesystem::is_empty(dir / "journal"));
}
