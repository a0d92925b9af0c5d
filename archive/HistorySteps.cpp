#include "archive/HistorySteps.h"

#include "archive/History.h"
#include "archive/HistoryName.h"

#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vesk {

TaskHooks backupHistory(const std::string& backupFolder, int keep)
{
    // A backup folder inside a history folder (chosen to restore an older
    // state, and not switched back) would bury every later backup there.
    const std::string history = enclosingHistoryFolder(backupFolder);
    TaskStep refuseHistoryFolder = [history](const ArchiveTask&) -> std::optional<std::string> {
        if (history.empty())
            return std::nullopt;
        return "バックアップフォルダが履歴フォルダ「" + history + "」の中にあるため書き込めません";
    };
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
    return {{refuseHistoryFolder, keepGeneration}, {settle}};
}

TaskHooks restoreSafety(Archiver& archiver, const std::string& backupFolder, const RestoreSafety& safety)
{
    // Tasks run one after another, so one restore at most is pending, and
    // one relocation at most is staged.
    auto prepared = std::make_shared<PreparedRestore>();
    auto stage = std::make_shared<std::unique_ptr<RelocationStage>>();
    RestoreSafety scanned = safety;
    if (!scanned.definitions)
        scanned.definitions = std::make_shared<DefinitionScan>(safety.definitionFolder);
    TaskStep prepare = [=, &archiver](ArchiveTask& task) -> std::optional<std::string> {
        std::optional<Relocation> relocation;
        if (auto refusal = prepareRestore(archiver, scanned, backupFolder, task.name, task.archivePath,
                std::time(nullptr), *prepared, &relocation))
            return refusal;
        if (!relocation)
            return std::nullopt;
        // The destination goes between double quotes on the command line.
        if (relocation->to.find('"') != std::string::npos)
            return std::string("名前に使えない文字（\"）があります");
        try {
            *stage = std::make_unique<RelocationStage>(*relocation);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        task.commandLine += " \"" + (*stage)->destination() + "\"";
        if (scanned.relocated)
            scanned.relocated->push_back({task.name, *relocation});
        return std::nullopt;
    };
    TaskFinish finish = [=](const ArchiveTask&, const std::optional<unlha::Outcome>& outcome) {
        // Whether any live file changed: an extraction puts in place all of
        // an archive or nothing, unless a rename failed halfway.
        finishRestore(scanned, backupFolder, *prepared, outcome && !outcome->extraction.placed.empty());
        *prepared = {};
        stage->reset();
    };
    return {{prepare}, {finish}};
}

}  // namespace vesk
