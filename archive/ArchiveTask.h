#pragma once
#include "archive/ArchiveList.h"
#include "catalogue/GameEntry.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vesk {

class Archiver;

// The settings a backup or a restore works with.
struct ArchiveSettings {
    std::string backupFolder;
    std::string archiveCommand;
    std::string dialogSwitch;
};

// One unit of a backup or a restore: one game packed, or one archive
// unpacked.
struct ArchiveTask {
    std::string name;         // the game's title or the archive's name: how progress and failures name it
    std::string archivePath;  // the archive the command writes or reads
    std::string commandLine;  // the archiver command that does the work
    // The bytes the whole task will go through, 0 when unknown; asked only
    // when the archiver reports progress.
    std::function<std::uint64_t(Archiver&)> measureBytes;
};

// Packs a game's save files into backupFolder + title + ".lzh".
ArchiveTask backupTask(const ArchiveSettings& settings, const GameEntry& game);

// Unpacks an archive of the list back to where its files came from.
ArchiveTask restoreTask(const ArchiveSettings& settings, const ArchiveFile& archive);

}  // namespace vesk
