/*
 * Builds, parses and orders the file names of a game's history folder, and finds history folders
 * on disk. A name is a local-time stamp shaped like StampPattern, then optionally SafetyCopyMark,
 * then optionally the " (n)" that unusedHistoryPath adds when a name is taken. historyKindOf and
 * historyAge split a name along those same parts. enclosingHistoryFolder accepts a "history"
 * component of a path only when a title folder below it holds a generation or safety copy, as
 * historyKindOf tells them apart.
 */
#include "archive/HistoryName.h"

#include "platform/Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace vesk {

namespace {

constexpr std::string_view HistoryFolderName = "history";
constexpr std::string_view StampPattern = "0000-00-00 00.00.00";
constexpr std::string_view SafetyCopyMark = " リストア前";
constexpr std::string_view SyncConflictMark = ".sync-conflict-";
constexpr std::string_view Extension = ".lzh";

// The last component of a folder path and the folder above it, trailing
// separators ignored.
std::pair<std::string_view, std::string_view> lastComponent(std::string_view path)
{
    // Trailing separators go but a lone root stays: "/a/b/" gives {"b", "/a"}, while "/" gives two
    // empty parts.
    while (path.size() > 1 && path.back() == PathSeparatorChar)
        path.remove_suffix(1);
    const std::size_t cut = path.find_last_of(PathSeparatorChar);
    // A path with no separator is all component, with nothing above it.
    if (cut == std::string_view::npos)
        return {path, {}};
    return {path.substr(cut + 1), path.substr(0, cut)};
}

bool exists(const std::string& path)
{
    struct stat info { };
    // lstat does not follow links, so a dangling symbolic link still counts as a taken name.
    return lstat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path)
{
    struct stat info { };
    // stat follows links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name without a last " (2)", " (3)", … that a taken name got.
std::string_view withoutTakenNumber(std::string_view base)
{
    const std::size_t open = base.rfind(" (");
    // At least " (", one digit and ")" must follow the opening: "x (12)" has open 1 and size 6, so
    // 5 characters, and the digits are "12".
    if (open == std::string_view::npos || base.size() - open < 4 || base.back() != ')')
        return base;
    const std::string_view digits = base.substr(open + 2, base.size() - open - 3);
    // Any non-digit inside, as in "x (v2)", keeps the whole name.
    if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return base;
    return base.substr(0, open);
}

bool endsWithExtension(std::string_view name)
{
    if (name.size() < Extension.size())
        return false;
    const std::string_view tail = name.substr(name.size() - Extension.size());
    // Only the name's characters are lowered and Extension is lowercase, so ".LZH" matches too.
    return std::equal(tail.begin(), tail.end(), Extension.begin(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) == b; });
}

// Whether a title folder of a history folder holds one of Vesk's own
// archives there.
bool holdsHistoryArchive(const std::string& titleFolder)
{
    DIR* dir = opendir(titleFolder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        // historyKindOf cuts the extension's length without checking it, so the extension test is
        // needed as well; "." and ".." come out as HandCopy.
        const HistoryKind kind = historyKindOf(entry->d_name);
        if (endsWithExtension(entry->d_name) && (kind == HistoryKind::Generation || kind == HistoryKind::SafetyCopy)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

bool isVeskHistoryFolder(const std::string& history)
{
    DIR* dir = opendir(history.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Each entry is tried as a title folder, files included; opendir fails on a file, which
        // then counts as holding nothing.
        if (name != "." && name != ".." && holdsHistoryArchive(history + name + std::string(PathSeparator))) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

std::string historyFolder(const std::string& backupFolder, const std::string& title)
{
    // Nothing is added before "history", so backupFolder must already end in the separator.
    return backupFolder + std::string(HistoryFolderName) + std::string(PathSeparator) + title +
        std::string(PathSeparator);
}

std::string historyStamp(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    // The 19-character result always has StampPattern's shape, so isHistoryName accepts every
    // stamp made here.
    std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
    return text;
}

bool isHistoryName(std::string_view name)
{
    if (name.size() < StampPattern.size())
        return false;
    for (std::size_t i = 0; i < StampPattern.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        // A '0' in the pattern stands for any digit; every other character must be equal. Only the
        // prefix is checked, so suffixes pass.
        if (StampPattern[i] == '0' ? !digit : name[i] != StampPattern[i])
            return false;
    }
    return true;
}

HistoryKind historyKindOf(std::string_view fileName)
{
    // The last Extension.size() characters are cut whatever they are; a name shorter than that
    // becomes empty.
    const std::string_view base = fileName.substr(0, fileName.size() - std::min(fileName.size(), Extension.size()));
    // Checked first, so the conflict copy of a stamped generation is SyncConflict, never
    // Generation.
    if (syncConflictBase(base))
        return HistoryKind::SyncConflict;
    if (!isHistoryName(base))
        return HistoryKind::HandCopy;
    // The taken number goes before comparing, so "<stamp> (3)" is a Generation and SafetyCopyMark
    // followed by " (2)" is still a SafetyCopy.
    const std::string_view rest = withoutTakenNumber(base).substr(StampPattern.size());
    if (rest.empty())
        return HistoryKind::Generation;
    if (rest == SafetyCopyMark)
        return HistoryKind::SafetyCopy;
    return HistoryKind::HandCopy;
}

std::optional<std::string> syncConflictBase(std::string_view archiveName)
{
    const std::size_t mark = archiveName.find(SyncConflictMark);
    // A name that begins with the mark has no name before it to restore as.
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;
    return std::string(archiveName.substr(0, mark));
}

std::string titleOfArchive(const std::string& backupFolder, const std::string& archiveName)
{
    const auto [title, above] = lastComponent(backupFolder);
    // "/b/history/T/" gives title "T" above "/b/history", whose last part is "history";
    // "/b/history/" itself gives "history" above "/b", which does not match.
    if (!title.empty() && lastComponent(above).first == HistoryFolderName)
        return std::string(title);
    if (auto base = syncConflictBase(archiveName))
        return *base;
    return archiveName;
}

std::string historyFolderOfArchive(const std::string& backupFolder, const std::string& archiveName)
{
    const auto [title, above] = lastComponent(backupFolder);
    if (!title.empty() && lastComponent(above).first == HistoryFolderName)
        return backupFolder;
    return historyFolder(backupFolder, titleOfArchive(backupFolder, archiveName));
}

std::string enclosingHistoryFolder(const std::string& folder)
{
    const std::string separator(PathSeparator);
    std::string path = folder;
    // The closing separator lets a final "history" component be found too: "/b/history" becomes
    // "/b/history/".
    if (path.empty() || path.back() != PathSeparatorChar)
        path += separator;
    // Every "history" component of the path, from the top down.
    for (std::size_t at = path.find(separator + std::string(HistoryFolderName) + separator); at != std::string::npos;
         at = path.find(separator + std::string(HistoryFolderName) + separator, at + 1)) {
        // at is the separator before "history"; the length keeps both separators, so
        // "/b/history/x/" gives "/b/history/".
        const std::string history = path.substr(0, at + HistoryFolderName.size() + 2);
        if (!isFolder(history))
            continue;
        // Below a title folder, that title's own archives decide; at the
        // history folder itself, any title's do.
        const std::size_t titleEnd = path.find(PathSeparatorChar, history.size());
        const bool ours = titleEnd == std::string::npos ? isVeskHistoryFolder(history)
                                                        : holdsHistoryArchive(path.substr(0, titleEnd + 1));
        if (ours)
            return history;
    }
    return {};
}

HistoryAge historyAge(std::string_view fileName)
{
    const std::string_view base = fileName.substr(0, fileName.size() - std::min(fileName.size(), Extension.size()));
    const std::string_view named = withoutTakenNumber(base);
    unsigned long taken = 1;
    // The lengths differ only when a taken number was removed; its digits lie between " (" and the
    // final ")".
    if (named.size() != base.size()) {
        // A number too long to count sorts as the largest.
        const std::string digits(base.substr(named.size() + 2, base.size() - named.size() - 3));
        // Nine digits always fit an unsigned long, so stoul cannot overflow. "<stamp> (12).lzh"
        // gives {stamp, "", 12}, and the plain "<stamp>.lzh" gives 1, so it sorts first.
        taken = digits.size() > 9 ? ~0UL : std::stoul(digits);
    }
    // A name shorter than a stamp is kept whole as the first part, with an empty rest.
    const std::size_t stamp = std::min(named.size(), StampPattern.size());
    return {std::string(named.substr(0, stamp)), std::string(named.substr(stamp)), taken};
}

std::string unusedHistoryPath(const std::string& folder, const std::string& base)
{
    std::string path = folder + base + ".lzh";
    // Numbers are tried from 2 upward: with "base.lzh" and "base (2).lzh" present, the result is
    // "base (3).lzh".
    for (int n = 2; exists(path); ++n)
        path = folder + base + " (" + std::to_string(n) + ").lzh";
    return path;
}

std::string backupFolderAround(const std::string& folder)
{
    const std::string history = enclosingHistoryFolder(folder);
    // "/b/history/" loses "history/" and leaves "/b/", the backup folder with its separator.
    return history.empty() ? history : history.substr(0, history.size() - HistoryFolderName.size() - 1);
}

}  // namespace vesk
