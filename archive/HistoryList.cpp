/*
 * Lists a title's archives and the backup folder's titles by reading folder entries and file
 * status, plus archive headers only in entryOf. eachName feeds each folder scan, skipping dot
 * names and entries whose resolved type differs from the one asked for. listHistory puts the
 * current archive first, then conflict copies and the history folder's archives newest first.
 * historyTitles merges archive base names with history subfolder names. summarizeArchive only
 * stats the archive and counts generation names.
 */
#include "archive/HistoryList.h"

#include "platform/Path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

namespace vesk {

namespace {

constexpr std::size_t ExtensionLength = 4;

bool hasArchiveExtension(const std::string& name)
{
    // The ">" rejects a bare ".lzh" with no base name, and strcasecmp also accepts ".LZH".
    return name.size() > ExtensionLength && strcasecmp(name.c_str() + name.size() - ExtensionLength, ".lzh") == 0;
}

std::string withoutExtension(const std::string& fileName)
{
    // Callers pass only names that passed hasArchiveExtension, so at least one character remains.
    return fileName.substr(0, fileName.size() - ExtensionLength);
}

// Calls `visit` with each name of a folder that is not hidden (temporaries
// are) and whose type `wanted` accepts.
void eachName(const std::string& folder, mode_t wanted, const std::function<void(const std::string&)>& visit)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string name = entry->d_name;
        // Regular files and folders map directly; any other known type becomes 0 and never matches
        // `wanted`.
        mode_t type = entry->d_type == DT_REG ? S_IFREG : entry->d_type == DT_DIR ? S_IFDIR : 0;
        // stat follows links, so a link to a regular file counts as one; a failed stat gives 0.
        // `folder` must end in the separator.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info { };
            type = stat((folder + name).c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
        }
        if (type == wanted)
            visit(name);
    }
    closedir(dir);
}

// The local time a history stamp names.
std::time_t stampTime(const std::string& name)
{
    // A tm_isdst of -1 lets mktime choose daylight saving. The name must begin with a stamp whose
    // fields sit at offsets 0, 5, 8, 11, 14 and 17; std::stoi or substr throw otherwise.
    std::tm local{};
    local.tm_isdst = -1;
    local.tm_year = std::stoi(name.substr(0, 4)) - 1900;
    local.tm_mon = std::stoi(name.substr(5, 2)) - 1;
    local.tm_mday = std::stoi(name.substr(8, 2));
    local.tm_hour = std::stoi(name.substr(11, 2));
    local.tm_min = std::stoi(name.substr(14, 2));
    local.tm_sec = std::stoi(name.substr(17, 2));
    return std::mktime(&local);
}

HistoryEntry entryOf(Archiver& archiver, HistoryKind kind, const std::string& folder, const std::string& fileName)
{
    HistoryEntry entry{kind, folder, {withoutExtension(fileName), fileName}};
    struct stat info { };
    if (stat(entry.path().c_str(), &info) == 0) {
        entry.size = static_cast<std::uint64_t>(info.st_size);
        entry.time = info.st_mtim.tv_sec;
    }
    // Stamped kinds take their time from the name, overriding the modification time; other kinds
    // keep it, or 0 when stat failed.
    if (kind == HistoryKind::Generation || kind == HistoryKind::SafetyCopy)
        entry.time = stampTime(fileName);
    const unlha::Listing listing = archiver.members(entry.path());
    // `files` stays -1 when the listing fails, and folders among the members are not counted.
    if (listing.outcome.code == unlha::result::Ok)
        entry.files = static_cast<int>(std::count_if(
            listing.members.begin(), listing.members.end(), [](const unlha::ListedMember& m) { return !m.folder; }));
    return entry;
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    const int order = strcasecmp(a.c_str(), b.c_str());
    // Names equal under case folding fall back to byte order, so "ABC" sorts before "abc" and the
    // order stays strict.
    return order != 0 ? order < 0 : a < b;
}

}  // namespace

std::vector<HistoryEntry> listHistory(Archiver& archiver, const std::string& backupFolder, const std::string& title)
{
    std::vector<HistoryEntry> current;
    std::vector<HistoryEntry> older;
    eachName(backupFolder, S_IFREG, [&](const std::string& name) {
        if (!hasArchiveExtension(name))
            return;
        const std::string base = withoutExtension(name);
        if (base == title)
            current.push_back(entryOf(archiver, HistoryKind::Current, backupFolder, name));
        else if (syncConflictBase(base) == title)
            older.push_back(entryOf(archiver, HistoryKind::SyncConflict, backupFolder, name));
    });
    const std::string history = historyFolder(backupFolder, title);
    eachName(history, S_IFREG, [&](const std::string& name) {
        if (hasArchiveExtension(name))
            older.push_back(entryOf(archiver, historyKindOf(name), history, name));
    });
    // Newest first; equal times fall back to historyAge, the larger first.
    std::sort(older.begin(), older.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
        if (a.time != b.time)
            return a.time > b.time;
        return historyAge(a.archive.fileName) > historyAge(b.archive.fileName);
    });
    // The current archive goes first, whatever its time.
    current.insert(current.end(), older.begin(), older.end());
    return current;
}

std::vector<std::string> historyTitles(const std::string& backupFolder)
{
    std::vector<std::string> titles;
    eachName(backupFolder, S_IFREG, [&](const std::string& name) {
        if (hasArchiveExtension(name) && !syncConflictBase(withoutExtension(name)))
            titles.push_back(withoutExtension(name));
    });
    // Subfolders of the history root count as titles even without a current archive.
    eachName(historyFolder(backupFolder, ""), S_IFDIR, [&](const std::string& name) { titles.push_back(name); });
    std::sort(titles.begin(), titles.end(), lessIgnoringCase);
    // unique after a case-blind sort drops only exact duplicates, so "Game" and "game" both stay.
    titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
    return titles;
}

ArchiveSummary summarizeArchive(const std::string& backupFolder, const std::string& title)
{
    ArchiveSummary summary;
    struct stat info { };
    // Only a regular file counts as the current archive; `backupFolder` must end in the separator.
    if (stat((backupFolder + title + ".lzh").c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        summary.exists = true;
        summary.time = info.st_mtim.tv_sec;
        summary.size = static_cast<std::uint64_t>(info.st_size);
    }
    const std::string history = historyFolder(backupFolder, title);
    eachName(history, S_IFREG, [&](const std::string& name) {
        // Only generations are counted: safety copies and other archives in the folder are
        // skipped.
        summary.generations += hasArchiveExtension(name) && historyKindOf(name) == HistoryKind::Generation ? 1 : 0;
    });
    return summary;
}

}  // namespace vesk
