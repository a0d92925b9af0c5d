#include "archive/RestoreSafety.h"

#include "archive/FailureReason.h"
#include "archive/History.h"
#include "archive/HistoryName.h"
#include "archive/RestoreScope.h"
#include "catalogue/DefinitionScan.h"

#include <unistd.h>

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
    PreparedRestore& prepared, std::optional<Relocation>* relocation)
{
    prepared = {};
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
    prepared.historyFolder = historyFolderOfArchive(backupFolder, archiveName);
    try {
        prepared.copy = keepBeforeRestore(archiver, prepared.historyFolder, members, now, safety.historyKeep);
    } catch (const HistoryError& e) {
        return e.what();
    }
    return std::nullopt;
}

void finishRestore(
    const RestoreSafety& safety, const std::string& backupFolder, const PreparedRestore& prepared, bool changed)
{
    if (prepared.copy.path.empty())
        return;
    if (!changed) {
        // An equal newest copy that served instead stays as it was.
        if (prepared.copy.madeNow) {
            unlink(prepared.copy.path.c_str());
            // A history folder made for this copy alone goes with it.
            rmdir(prepared.historyFolder.c_str());
        }
        return;
    }
    // Restoring from the history folder itself (one archive or all of them)
    // trims nothing there, so no archive of the list goes before its turn;
    // the next backup or restore of the game trims.
    if (prepared.copy.madeNow && prepared.historyFolder != backupFolder)
        trimHistory(prepared.historyFolder, safety.historyKeep, {prepared.copy.path});
    if (safety.kept)
        safety.kept(prepared.copy.path);
}

}  // namespace vesk
