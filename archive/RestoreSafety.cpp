#include "archive/RestoreSafety.h"

#include "archive/ArchiveMembers.h"
#include "archive/History.h"
#include "archive/HistoryName.h"
#include "archive/RestoreScope.h"
#include "catalogue/DefinitionScan.h"
#include "unlha/Error.h"
#include "unlha/command/CommandLine.h"

namespace vesk {

std::optional<std::string> prepareRestore(const RestoreSafety& safety, const std::string& backupFolder,
                                          const ArchiveFile& archive, std::time_t now)
{
    // The same file the restore command will open.
    const std::string archivePath = unlha::archiveToRead(backupFolder + archive.fileName);
    std::vector<unlha::Member> members;
    try {
        members = archiveMembers(archivePath);
    } catch (const unlha::Error& e) {
        return std::string("書庫を読めません（") + e.what() + "）";
    }
    const std::string title = titleOfArchive(backupFolder, archive.name);
    if (auto refusal = restoreScopeRefusal(title, definitionsTitled(safety.definitionFolder, title), members))
        return refusal;
    try {
        keepBeforeRestore(historyFolderOfArchive(backupFolder, archive.name), members, now, safety.historyKeep,
                          archivePath);
    } catch (const HistoryError& e) {
        return e.what();
    }
    return std::nullopt;
}

}  // namespace vesk
