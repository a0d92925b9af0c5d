#pragma once
#include "archive/ArchiveList.h"
#include "archive/ArchiveOperation.h"

#include <string>
#include <vector>

namespace vesk {

// Deletes the files of `archives` from `backupFolder`. A file that is gone
// already counts as deleted; any other that stays is a failure with its
// reason, under the archive's name.
OperationResult deleteArchives(const std::string& backupFolder, const std::vector<ArchiveFile>& archives);

}  // namespace vesk
