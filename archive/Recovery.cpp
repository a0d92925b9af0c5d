/*
 * Finishes on start what an interrupted run left. unlha's journals are finished first, and each
 * failure becomes a message for the caller. Then left-over temporaries are removed from the backup
 * folder and from each entry under its "history/". The sweep runs only when
 * unlha::hasUnnamedTemporaries is false for that folder, and only if the folder's lock can be
 * taken at once.
 */
#include "archive/Recovery.h"

#include "archive/FolderLock.h"
#include "archive/HistoryName.h"
#include "unlha/command/Files.h"
#include "unlha/command/Journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace vesk {

namespace {

// A generation copied where the disk has no hard links is written, where it
// has no unnamed files either, under "." + its name + ".XXXXXX" first.
bool isHistoryCopyLeftOver(const std::string& name)
{
    // Suffix is the dot and six characters after it: ".<stamp>.lzh.abcdef" gives "<stamp>.lzh".
    constexpr std::size_t Suffix = 7;  // ".XXXXXX"
    if (name.size() <= 1 + Suffix || name[0] != '.' || name[name.size() - Suffix] != '.')
        return false;
    const std::string copied = name.substr(1, name.size() - 1 - Suffix);
    // Only stamped names with a lowercase ".lzh" count.
    return isHistoryName(copied) && copied.ends_with(".lzh");
}

bool isLeftOver(const std::string& name)
{
    return unlha::isTemporaryName(name) || isHistoryCopyLeftOver(name);
}

// Regular files only: a folder of such a name is nobody's temporary.
void removeLeftOvers(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        struct stat info { };
        // With AT_SYMLINK_NOFOLLOW, a link bearing such a name is no regular file, so it stays and
        // its target is never touched.
        if (isLeftOver(entry->d_name) && fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

void sweepBackupFolder(const std::string& backupFolder)
{
    if (unlha::hasUnnamedTemporaries(backupFolder))
        return;
    // A zero wait means a folder locked by another run is skipped, and start never blocks on it.
    const FolderLock lock(backupFolder, std::chrono::milliseconds(0));
    if (!lock.held())
        return;
    removeLeftOvers(backupFolder);
    // "history/" is appended directly, so backupFolder must end in "/".
    const std::string history = backupFolder + "history/";
    DIR* dir = opendir(history.c_str());
    if (!dir)
        return;
    std::vector<std::string> titles;
    // Names are gathered before sweeping. Files in "history/" are included, and opening them as
    // folders fails quietly.
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            titles.push_back(name);
    }
    closedir(dir);
    for (const std::string& title : titles)
        removeLeftOvers(history + title + "/");
}

}  // namespace

std::string journalFolderOf(const std::string& programFolder)
{
    return programFolder + "journal";
}

std::vector<std::string> recoverInterruptedWork(const std::string& journalFolder, const std::string& backupFolder)
{
    unlha::setJournalFolder(journalFolder);
    std::vector<std::string> failures;
    for (const std::string& failure : unlha::finishJournals(journalFolder).failures)
        failures.push_back("中断されたリストアを完了できません（" + failure + "）");
    // The sweep runs even when some journals could not be finished.
    sweepBackupFolder(backupFolder);
    return failures;
}

}  // namespace vesk
