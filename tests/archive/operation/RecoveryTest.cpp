#include "archive/Recovery.h"

#include "archive/FolderLock.h"
#include "unlha/command/Files.h"
#include "unlha/command/Journal.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace vesk;

namespace {

std::vector<std::string> namesBelow(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(entry.path().string().substr(folder.size()));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Where the backup folder has only named temporaries, those of a killed
// backup or history copy go on the next start, unless another run holds the
// folder; archives and anything else of such a name but not a file stay.
TEST(Recovery, NamedTemporariesOfAKilledRunGoOnTheNextStart)
{
    const std::vector<std::string> kept = {"Game.lzh", "history", "history/Game", "history/Game/.unlha-Folder",
        "history/Game/2024-01-01 00.00.00.lzh", "notes.txt"};
    for (const bool named : {true, false}) {
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(named * 10 + busy);
            TempFolder folder;
            for (const char* name :
                {"Game.lzh", "notes.txt", ".unlha-Ab12Cd", "history/Game/.2024-01-02 00.00.00.lzh.x1Y2z3",
                    "history/Game/2024-01-01 00.00.00.lzh", "history/Game/.unlha-Zz9Yy8"})
                folder.write(name, "x");
            std::filesystem::create_directories(folder / "history/Game/.unlha-Folder");
            unlha::setNamedTemporaries(named);
            std::vector<std::string> failures;
            {
                std::optional<FolderLock> other;
                if (busy)
                    other.emplace(folder.path(), std::chrono::milliseconds(0));
                failures = recoverInterruptedWork(folder / "journal", folder.path());
            }
            unlha::setNamedTemporaries(false);
            unlha::setJournalFolder("");
            EXPECT_TRUE(failures.empty());
            if (named && !busy)
                EXPECT_EQ(namesBelow(folder.path()), kept);
            else
                EXPECT_EQ(namesBelow(folder.path()).size(), kept.size() + 3);
        }
    }
}
