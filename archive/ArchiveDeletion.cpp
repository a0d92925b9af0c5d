/*
 * Unlinks each archive's file as the folder spells it. Any removal marks the result changed, and
 * an error other than ENOENT becomes a failure with its system reason.
 */
#include "archive/ArchiveDeletion.h"

#include "archive/FailureReason.h"

#include <unistd.h>

#include <cerrno>

namespace vesk {

OperationResult deleteArchives(const std::string& backupFolder, const std::vector<ArchiveFile>& archives)
{
    OperationResult result;
    for (const ArchiveFile& archive : archives) {
        if (unlink((backupFolder + archive.fileName).c_str()) == 0) {
            result.changed = true;
            continue;
        }
        if (errno != ENOENT)
            result.failures.push_back({archive.name, "削除できません（" + systemReason(errno) + "）"});
    }
    return result;
}

}  // namespace vesk
