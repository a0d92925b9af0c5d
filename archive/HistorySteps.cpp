#include "archive/HistorySteps.h"

#include "archive/History.h"
#include "archive/HistoryName.h"

#include <ctime>
#include <memory>
#include <optional>

namespace vesk {

TaskHooks backupHistory(const std::string& backupFolder, int keep)
{
    // Tasks run one after another, so one generation at most is pending.
    auto pending = std::make_shared<std::optional<Generation>>();
    TaskStep keepGeneration = [=](const ArchiveTask& task) -> std::optional<std::string> {
        try {
            pending->emplace(task.archivePath, historyFolder(backupFolder, task.name), keep);
        } catch (const HistoryError& e) {
            return e.what();
        }
        return std::nullopt;
    };
    TaskFinish settle = [pending](const ArchiveTask&, const std::optional<unlha::Outcome>& outcome) {
        if (*pending)
            (*pending)->settle(outcome && outcome->pack.archiveChanged);
        pending->reset();
    };
    return {{keepGeneration}, {settle}};
}

TaskHooks restoreSafety(Archiver& archiver, const std::string& backupFolder, const RestoreSafety& safety)
{
    // Tasks run one after another, so one restore at most is pending.
    auto prepared = std::make_shared<PreparedRestore>();
    TaskStep prepare = [=, &archiver](const ArchiveTask& task) {
        return prepareRestore(
            archiver, safety, backupFolder, task.name, task.archivePath, std::time(nullptr), *prepared);
    };
    TaskFinish finish = [=](const ArchiveTask&, const std::optional<unlha::Outcome>& outcome) {
        // Whether any live file changed: an extraction puts in place all of
        // an archive or nothing, unless a rename failed halfway.
        finishRestore(safety, backupFolder, *prepared, outcome && !outcome->extraction.placed.empty());
        *prepared = {};
    };
    return {{prepare}, {finish}};
}

}  // namespace vesk
