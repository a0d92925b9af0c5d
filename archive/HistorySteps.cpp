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
    TaskFinish settle = [pending](const ArchiveTask&, const TaskEnd&) {
        if (*pending)
            (*pending)->settle();
        pending->reset();
    };
    return {{keepGeneration}, {settle}};
}

TaskHooks restoreSafety(const std::string& backupFolder, const RestoreSafety& safety)
{
    // Tasks run one after another, so one restore at most is pending.
    auto prepared = std::make_shared<PreparedRestore>();
    TaskStep prepare = [=](const ArchiveTask& task) {
        return prepareRestore(safety, backupFolder, task.name, task.archivePath, std::time(nullptr), *prepared);
    };
    TaskFinish finish = [=](const ArchiveTask&, const TaskEnd& end) {
        finishRestore(safety, backupFolder, *prepared, end.changed);
        *prepared = {};
    };
    return {{prepare}, {finish}};
}

}  // namespace vesk
