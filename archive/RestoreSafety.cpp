#include "archive/RestoreSafety.h"

#include "archive/FailureReason.h"
#include "archive/History.h"
#include "archive/HistoryName.h"
#include "archive/RestoreScope.h"
#include "catalogue/DefinitionScan.h"

namespace vesk {

std::optional<std::string> prepareRestore(Archiver& archiver, const RestoreSafety& safety,
    const std::string& backupFolder, const std::string& archiveName, const std::string& archivePath, std::time_t now)
{
    // The archive the restore command will read; what cannot be listed is
    // not restored, for the reason the command would give.
    const unlha::Listing listing = archiver.members(archivePath);
    if (listing.outcome.code != unlha::result::Ok)
        return failureReason(listing.outcome);
    const std::vector<unlha::ListedMember>& members = listing.members;
    const std::string title = titleOfArchive(backupFolder, archiveName);
    if (auto refusal = restoreScopeRefusal(title, definitionsTitled(safety.definitionFolder, title), members))
        return refusal;
    const std::string history = historyFolderOfArchive(backupFolder, archiveName);
    std::string copy;
    try {
        copy = keepBeforeRestore(archiver, history, members, now, safety.historyKeep);
    } catch (const HistoryError& e) {
        return e.what();
    }
    // Restoring from the history folder itself (one archive or all of them)
    // trims nothing there, so no archive of the list goes before its turn;
    // the next backup of the game trims.
    if (!copy.empty() && history != backupFolder)
        trimHistory(history, safety.historyKeep, {copy});
    return std::nullopt;
}

}  // namespace vesk
