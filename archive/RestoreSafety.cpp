#include "archive/RestoreSafety.h"

#include "archive/ArchiveMembers.h"
#include "archive/History.h"
#include "archive/HistoryName.h"
#include "archive/RestoreScope.h"
#include "catalogue/DefinitionScan.h"
#include "unlha/Error.h"
#include "unlha/command/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vesk {

std::optional<std::string> prepareRestore(const RestoreSafety& safety, const std::string& backupFolder,
    const std::string& archiveName, const std::string& archivePath, std::time_t now, PreparedRestore& prepared)
{
    prepared = {};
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
    if (auto refusal = restoreScopeRefusal(title, definitionsTitled(safety.definitionFolder, title), members))
        return refusal;
    prepared.historyFolder = historyFolderOfArchive(backupFolder, archiveName);
    try {
        prepared.safetyCopy = keepBeforeRestore(prepared.historyFolder, members, now, safety.historyKeep);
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
