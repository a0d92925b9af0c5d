#include "archive/RestoreSafety.h"

#include "archive/FailureReason.h"
#include "archive/History.h"
#include "archive/HistoryName.h"
#include "archive/RestoreScope.h"
#include "catalogue/DefinitionScan.h"

namespace vesk {

namespace {

// The relocation that brings `members` into the save folder of one of
// `definitions`, the first that fits.
std::optional<Relocation> relocationInto(
    const std::vector<GameEntry>& definitions, const std::vector<unlha::ListedMember>& members)
{
    for (const GameEntry& definition : definitions)
        if (std::optional<Relocation> relocation = relocationOf(definition, members))
            return relocation;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> prepareRestore(Archiver& archiver, const RestoreSafety& safety,
    const std::string& backupFolder, const std::string& archiveName, const std::string& archivePath, std::time_t now,
    std::optional<Relocation>* relocation)
{
    // The archive the restore command will read; what cannot be listed is
    // not restored, for the reason the command would give.
    const unlha::Listing listing = archiver.members(archivePath);
    if (listing.outcome.code != unlha::result::Ok)
        return failureReason(listing.outcome);
    std::vector<unlha::ListedMember> members = listing.members;
    const std::string title = titleOfArchive(backupFolder, archiveName);
    const std::vector<GameEntry> definitions =
        safety.definitions ? safety.definitions->titled(title) : definitionsTitled(safety.definitionFolder, title);
    if (auto refusal = restoreScopeRefusal(title, definitions, members)) {
        std::optional<Relocation> found = relocation ? relocationInto(definitions, members) : std::nullopt;
        if (!found)
            return refusal;
        // Relocated, the members must lie where the definition allows.
        members = relocated(std::move(members), *found);
        if (auto stillOutside = restoreScopeRefusal(title, definitions, members))
            return stillOutside;
        *relocation = std::move(found);
    }
    const std::string history = historyFolderOfArchive(backupFolder, archiveName);
    SafetyCopy copy;
    try {
        copy = keepBeforeRestore(archiver, history, members, now, safety.historyKeep);
    } catch (const HistoryError& e) {
        return e.what();
    }
    // Restoring from the history folder itself (one archive or all of them)
    // trims nothing there, so no archive of the list goes before its turn;
    // the next backup or restore of the game trims.
    if (copy.madeNow && history != backupFolder)
        trimHistory(history, safety.historyKeep, {copy.path});
    if (!copy.path.empty() && safety.kept)
        safety.kept(copy.path);
    return std::nullopt;
}

}  // namespace vesk
