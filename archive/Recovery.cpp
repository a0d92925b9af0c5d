#include "archive/Recovery.h"

#include "archive/FolderLock.h"
#include "unlha/command/Files.h"
#include "unlha/command/Journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

namespace vesk {

namespace {

// The history's own copies, where the disk has no hard links, are written
// under this prefix before they are renamed into place.
constexpr char HistoryCopyPrefix[] = ".vesk-history-";

bool isLeftOver(const std::string& name)
{
    return unlha::isTemporaryName(name) ||
        (name.starts_with(HistoryCopyPrefix) && name.size() == sizeof HistoryCopyPrefix - 1 + 6);
}

// Regular files only: a folder of such a name is nobody's temporary.
void removeLeftOvers(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        struct stat info { };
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
    const FolderLock lock(backupFolder, std::chrono::milliseconds(0));
    if (!lock.held())
        return;
    removeLeftOvers(backupFolder);
    const std::string history = backupFolder + "history/";
    DIR* dir = opendir(history.c_str());
    if (!dir)
        return;
    std::vector<std::string> titles;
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
    sweepBackupFolder(backupFolder);
    return failures;
}

}  // namespace vesk
