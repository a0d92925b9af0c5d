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

// What the steps before a restore left for the work after it.
struct PreparedRestore {
    std::string historyFolder;
    std::string safetyCopy;  // empty when none was made
};

// The steps that run before the archiver restores the archive of the list
// named `archiveName` (the file `archivePath`) from `backupFolder`: its
// members must all lie where a backup of its game could have read them, and
// then, every check passed, the live files they would replace are kept in
// the game's history (`prepared` tells where), through `archiver`. Returns
// why the restore must not run, or nothing when it may.
std::optional<std::string> prepareRestore(Archiver& archiver, const RestoreSafety& safety,
    const std::string& backupFolder, const std::string& archiveName, const std::string& archivePath, std::time_t now,
    PreparedRestore& prepared);

// After the archiver. A restore that changed no live file (a damaged archive,
// a refused member, no room) leaves the history exactly as it was: its safety
// copy goes again and nothing is trimmed. One that changed files trims the
// history to `historyKeep`, the copy spared, unless the archive came from
// that history folder itself (restoring all of it must not remove a later
// line's archive before its turn).
void finishRestore(
    const RestoreSafety& safety, const std::string& backupFolder, const PreparedRestore& prepared, bool changed);

}  // namespace vesk
