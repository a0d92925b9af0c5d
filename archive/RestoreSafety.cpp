#include "archive/RestoreSafety.h"

#include "archive/FailureReason.h"
#include "archive/History.h"
#include "archive/HistoryName.h"
#include "archive/RestoreScope.h"
#include "catalogue/DefinitionScan.h"

#include <unistd.h>

namespace vesk {

std::optional<std::string> prepareRestore(Archiver& archiver, const RestoreSafety& safety,
    const std::string& backupFolder, const std::string& archiveName, const std::string& archivePath, std::time_t now,
    PreparedRestore& prepared)
{
    prepared = {};
    // The archive the restore command will read; what cannot be listed is
    // not restored, for the reason the command would give.
    const unlha::Listing listing = archiver.members(archivePath);
    if (listing.outcome.code != unlha::result::Ok)
        return failureReason(listing.outcome);
    const std::vector<unlha::ListedMember>& members = listing.members;
    const std::string title = titleOfArchive(backupFolder, archiveName);
    if (auto refusal = restoreScopeRefusal(title, definitionsTitled(safety.definitionFolder, title), members))
        return refusal;
    prepared.historyFolder = historyFolderOfArchive(backupFolder, archiveName);
    try {
        prepared.safetyCopy = keepBeforeRestore(archiver, prepared.historyFolder, members, now, safety.historyKeep);
    } catch (const HistoryError& e) {
        return e.what();
    }
    return std::nullopt;
}

void finishRestore(
    const RestoreSafety& safety, const std::string& backupFolder, const PreparedRestore& prepared, bool changed)
{
    if (prepared.safetyCopy.empty())
        return;
    if (!changed) {
        unlink(prepared.safetyCopy.c_str());
        // A history folder made for this copy alone goes with it.
        rmdir(prepared.historyFolder.c_str());
        return;
    }
    if (prepared.historyFolder != backupFolder)
        trimHistory(prepared.historyFolder, safety.historyKeep, {prepared.safetyCopy});
}

}  // namespace vesk
