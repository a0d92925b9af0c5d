#pragma once
#include "archive/ArchiveOperation.h"
#include "archive/RestoreSafety.h"

#include <string>

namespace vesk {

// Around every backup task: a backup folder inside a history folder of
// Vesk's is refused; before the archiver, the archive it will replace
// is kept as a generation in the game's history (a task whose archive cannot
// be kept stops with the reason); once the task has ended, the generation
// goes again if nothing changed, and the history is trimmed to `keep`.
TaskHooks backupHistory(const std::string& backupFolder, int keep);

// Around every restore task: the archive must write only where its game keeps
// its saves, and the live files it replaces are kept in the game's history,
// both through `archiver`; once the task has ended, that copy goes again if
// no live file changed, and the history is trimmed if one did.
TaskHooks restoreSafety(Archiver& archiver, const std::string& backupFolder, const RestoreSafety& safety);

}  // namespace vesk
