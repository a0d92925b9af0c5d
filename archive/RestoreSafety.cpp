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
                                          const std::string& archiveName, const std::string& archivePath,
                                          std::time_t now)
{
    std::vector<unlha::Member> members;
    try {
        // The same file the restore command will open.
        members = archiveMembers(unlha::archiveToRead(archivePath));
    } catch (const unlha::Error& e) {
        return std::string("書庫を読めません（") + e.what() + "）";
    }
    const std::string title = titleOfArchive(backupFolder, archiveName);
    if (auto refusal = restoreScopeRefusal(title, definitionsTitled(safety.definitionFolder, title), members))
        return refusal;
    try {
        keepBeforeRestore(historyFolderOfArchive(backupFolder, archiveName), members, now, safety.historyKeep,
                          unlha::archiveToRead(archivePath));
    } catch (const HistoryError& e) {
        return e.what();
    }
    return std::nullopt;
}

}  // namespace vesk
