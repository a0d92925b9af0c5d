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

// Before a restore: packs the live files that the members would replace (those
// that exist) with their full paths into `historyFolder` as
// "<stamp of now> リストア前.lzh" with `archiver`. Returns the copy's path, or
// empty when there was nothing to keep or `keep` is 0. Raises HistoryError
// when the copy cannot be written; the restore must not run then.
std::string keepBeforeRestore(Archiver& archiver, const std::string& historyFolder,
    const std::vector<unlha::ListedMember>& members, std::time_t now, int keep);

// Removes all but the newest `keep` archives of a history folder (names that
// begin with a stamp and end in ".lzh"; nothing else there is touched),
// never one of `spared`. The spared count towards `keep`.
void trimHistory(const std::string& historyFolder, int keep, const std::vector<std::string>& spared);

}  // namespace vesk
