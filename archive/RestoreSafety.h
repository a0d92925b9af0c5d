#pragma once
#include "archive/Archiver.h"
#include "archive/History.h"
#include "archive/Relocation.h"
#include "catalogue/DefinitionScan.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// An archive that a restore put into today's save folder from another one.
struct RelocatedArchive {
    std::string name;  // the archive's name in the list
    Relocation relocation;
};

// What the steps before a restore need beside the archive.
struct RestoreSafety {
    std::string definitionFolder;  // DataFile/ beside the program
    int historyKeep;               // archives kept per game; 0 makes no safety copy
    // Where the relocated restores are noted for the completion notice; none
    // when nobody asks.
    std::shared_ptr<std::vector<RelocatedArchive>> relocated = {};
    // The definitions, read once for a whole operation; without it each
    // restore reads the definition folder itself.
    std::shared_ptr<DefinitionScan> definitions = {};
    // Hears of the safety copy that holds what a restore replaces, once the
    // restore has changed files.
    std::function<void(const std::string& copyPath)> kept = {};
};

// What the steps before a restore left for the work after it.
struct PreparedRestore {
    std::string historyFolder;
    SafetyCopy copy;  // its path empty when nothing was kept
};

// The steps that run before the archiver restores the archive of the list
// named `archiveName` (the file `archivePath`) from `backupFolder`: its
// members must all lie where a backup of its game could have read them, and
// then, every check passed, the live files they would replace are kept in
// the game's history (`prepared` tells where), through `archiver`. Returns
// why the restore must not run, or nothing when it may.
//
// With `relocation`, an archive whose members lie outside every save folder
// but are one definition's layout under another folder (relocationOf) may
// run relocated: `relocation` is set, and the safety copy holds the live
// files at the relocated paths. Without it, such an archive is refused.
std::optional<std::string> prepareRestore(Archiver& archiver, const RestoreSafety& safety,
    const std::string& backupFolder, const std::string& archiveName, const std::string& archivePath, std::time_t now,
    PreparedRestore& prepared, std::optional<Relocation>* relocation = nullptr);

// After the archiver. A restore that changed no live file (a damaged archive,
// a refused member, no room) leaves the history exactly as it was: its safety
// copy goes again and nothing is trimmed. One that changed files trims the
// history to `historyKeep`, the copy spared, unless the archive came from
// that history folder itself (restoring all of it must not remove a later
// line's archive before its turn).
void finishRestore(
    const RestoreSafety& safety, const std::string& backupFolder, const PreparedRestore& prepared, bool changed);

}  // namespace vesk
