#pragma once
#include "archive/Archiver.h"

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vesk {

// The history step could not be done; the text is the reason the completion
// notice shows, and the backup or restore it guards does not run.
class HistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes a hard link, as link(2) does: 0, or -1 with errno set.
using LinkFile = std::function<int(const char* existing, const char* newPath)>;

// The archive a backup is about to replace, kept as a generation in the
// game's history folder under the time it was written. The generation is a
// hard link, so keeping it costs nothing until the archiver writes the new
// archive beside it; where the file system has no hard links it is a copy.
class Generation {
public:
    // Before the archiver runs. Keeps nothing when `keep` is 0 or there is no
    // archive yet. Raises HistoryError when the archive is there but cannot
    // be kept.
    Generation(std::string archivePath, std::string historyFolder, int keep, LinkFile link = {});

    // After the archiver has run, whatever its result: drops the generation
    // unless the archiver changed the archive, then trims the history to
    // `keep` archives, the generation spared.
    void settle(bool archiveChanged);

    // The generation, or empty when none is kept.
    const std::string& path() const { return path_; }

private:
    std::string archivePath_;
    std::string historyFolder_;
    int keep_;
    std::string path_;
};

// The safety copy that holds the live files a restore is about to replace.
struct SafetyCopy {
    std::string path;      // empty when there was nothing to keep
    bool madeNow = false;  // false when an equal newest copy serves instead
};

// Before a restore: packs the live files that the members would replace (those
// that exist) with their full paths into `historyFolder` as
// "<stamp of now> リストア前.lzh" with `archiver`. When the newest safety copy
// there holds the same members, the new one goes again and that one is the
// copy. Nothing is kept when no live file would be replaced or `keep` is 0.
// Raises HistoryError when the copy cannot be written; the restore must not
// run then.
SafetyCopy keepBeforeRestore(Archiver& archiver, const std::string& historyFolder,
    const std::vector<unlha::ListedMember>& members, std::time_t now, int keep);

// The newest safety copy of a history folder other than `except`, or empty.
std::string newestSafetyCopy(const std::string& historyFolder, const std::string& except = {});

// Trims a history folder: the newest `keep` generations and the newest `keep`
// safety copies stay, each kind counted apart, and the newest generation
// always stays. Nothing else there is touched (archives put there by hand or
// by a sync tool), and never one of `spared`, which count towards their kind.
void trimHistory(const std::string& historyFolder, int keep, const std::vector<std::string>& spared);

}  // namespace vesk
