#pragma once
#include <string>
#include <vector>

namespace vesk {

// The program's journal folder: program folder + "journal".
std::string journalFolderOf(const std::string& programFolder);

// Finishes on start what a killed backup or restore of an earlier run left,
// window and batch run alike, and makes this run's restores keep their
// journal in `journalFolder`:
// - each restore killed during its renames is completed from its journal
//   (or undone, when it had not begun them), so no save set stays of two
//   versions and no hidden copy stays beside the saves;
// - where the backup folder has no unnamed temporary files (exFAT, FAT), the
//   hidden temporaries of a killed backup, safety copy or history copy are
//   removed from it and its history folders, unless another run holds the
//   folder's lock.
// Returns what could not be finished, in Japanese, for a person to read.
std::vector<std::string> recoverInterruptedWork(const std::string& journalFolder, const std::string& backupFolder);

}  // namespace vesk
