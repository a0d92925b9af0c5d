#include "archive/RestoreSafety.h"

#include "archive/ArchiveMembers.h"
#include "archive/History.h"
#include "archive/HistoryName.h"
#include "archive/RestoreScope.h"
#include "catalogue/DefinitionScan.h"
#include "unlha/Error.h"
#include "unlha/command/CommandLine.h"

#include <sys/stat.h>

#include <cerrno>

namespace vesk {

namespace {

// The relocation that brings `members` into the save folder of one of
// `definitions`, the first that fits.
std::optional<Relocation> relocationInto(
    const std::vector<GameEntry>& definitions, const std::vector<unlha::Member>& members)
{
    for (const GameEntry& definition : definitions)
        if (std::optional<Relocation> relocation = relocationOf(definition, members))
            return relocation;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> prepareRestore(const RestoreSafety& safety, const std::string& backupFolder,
    const std::string& archiveName, const std::string& archivePath, std::time_t now,
    std::optional<Relocation>* relocation)
{
    // The same file the restore command will open.
    const std::string archiveFile = unlha::archiveToRead(archivePath);
    std::vector<unlha::Member> members;
    // What cannot be listed is not restored, in the words the archiver's own
    // failures are reported in.
    try {
        members = archiveMembers(archiveFile);
    } catch (const unlha::FormatError&) {
        return std::string("アーカイブが壊れています");
    } catch (const unlha::Error& e) {
        struct stat info { };
        if (stat(archiveFile.c_str(), &info) != 0 && errno == ENOENT)
            return std::string("アーカイブが見つかりません");
        return std::string("アーカイブを読み込めません（") + e.what() + "）";
    }
    const std::string title = titleOfArchive(backupFolder, archiveName);
    const std::vector<GameEntry> definitions = definitionsTitled(safety.definitionFolder, title);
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
    std::string copy;
    try {
        copy = keepBeforeRestore(history, members, now, safety.historyKeep);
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
