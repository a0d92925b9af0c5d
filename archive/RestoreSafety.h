#pragma once
#include "archive/Archiver.h"

#include <ctime>
#include <optional>
#include <string>

namespace vesk {

// What the steps before a restore need beside the archive.
struct RestoreSafety {
    std::string definitionFolder;  // DataFile/ beside the program
    int historyKeep;               // archives kept per game; 0 makes no safety copy
};

// The steps that run before the archiver restores the archive of the list
// named `archiveName` (the file `archivePath`) from `backupFolder`: its
// members must all lie where a backup of its game could have read them, and
// the live files they would replace are kept in the game's history first
// (which is then trimmed, unless the archive comes from that history folder).
// Returns why the restore must not run, or nothing when it may.
std::optional<std::string> prepareRestore(Archiver& archiver, const RestoreSafety& safety,
    const std::string& backupFolder, const std::string& archiveName, const std::string& archivePath, std::time_t now);

}  // namespace vesk
