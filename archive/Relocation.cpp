#include "archive/Relocation.h"

#include "archive/ArchiveMembers.h"
#include "unlha/command/MemberPath.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string_view>

namespace vesk {

namespace {

std::vector<std::string> components(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::string joined(const std::vector<std::string>& parts, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += "/" + parts[i];
    return path;
}

// A component of a file line matches a component of a path as the archiver
// matches names: a line with '*' or '?' as a pattern, letter case ignored.
bool matches(const std::string& line, const std::string& name)
{
    if (line.find_first_of("*?") == std::string::npos)
        return line == name;
    return fnmatch((line == "*.*" ? std::string("*") : line).c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// The file lines of a definition, each as the components of its path below
// the save folder. A line that climbs out of the folder ("../config") is no
// part of the folder's layout.
std::vector<std::vector<std::string>> fileLines(const GameEntry& definition)
{
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : definition.FileLines) {
        std::vector<std::string> parts = components(line);
        if (!parts.empty() && std::find(parts.begin(), parts.end(), "..") == parts.end())
            lines.push_back(std::move(parts));
    }
    return lines;
}

// Every old folder under which `path` is one of the lines (or lies below one).
std::set<std::string> oldFolders(const std::string& path, const std::vector<std::vector<std::string>>& lines)
{
    std::set<std::string> folders;
    const std::vector<std::string> parts = components(path);
    for (const std::vector<std::string>& line : lines)
        for (std::size_t at = 1; at + line.size() <= parts.size(); ++at)
            if (std::equal(line.begin(), line.end(), parts.begin() + static_cast<std::ptrdiff_t>(at), matches))
                folders.insert(joined(parts, at));
    return folders;
}

constexpr std::string_view StagePrefix = ".vesk-relocation-";

// A stage left by a program killed during a relocated restore holds a link
// back to the save folder, which a later backup of a folder pattern must not
// walk into. Removing it removes the links, never what they lead to.
void removeStaleStages(const std::string& folder)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename().string().starts_with(StagePrefix) && entry.is_directory(ignored) &&
            !entry.is_symlink(ignored))
            std::filesystem::remove_all(entry.path(), ignored);
}

bool atOrBelow(const std::string& path, const std::string& folder)
{
    return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

std::optional<Relocation> relocationOf(const GameEntry& definition, const std::vector<unlha::ListedMember>& members)
{
    const std::vector<std::vector<std::string>> lines = fileLines(definition);
    if (lines.empty() || members.empty())
        return std::nullopt;
    std::optional<std::set<std::string>> common;
    for (const unlha::ListedMember& member : members) {
        if (member.folder)
            continue;  // folders hold no data; they are checked below
        const std::set<std::string> folders = oldFolders(restoredPath(member), lines);
        if (!common) {
            common = folders;
            continue;
        }
        std::set<std::string> both;
        std::set_intersection(
            common->begin(), common->end(), folders.begin(), folders.end(), std::inserter(both, both.begin()));
        common = std::move(both);
    }
    if (!common || common->empty())
        return std::nullopt;
    const std::string from = *std::max_element(
        common->begin(), common->end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    const std::string to = unlha::absolutePath(definition.Folder);
    if (from == to || to == "/")
        return std::nullopt;
    for (const unlha::ListedMember& member : members)
        if (!atOrBelow(restoredPath(member), from))
            return std::nullopt;
    return Relocation{from, to};
}

std::vector<unlha::ListedMember> relocated(std::vector<unlha::ListedMember> members, const Relocation& relocation)
{
    for (unlha::ListedMember& member : members)
        member.path = relocation.to + restoredPath(member).substr(relocation.from.size());
    return members;
}

RelocationStage::RelocationStage(const Relocation& relocation)
{
    const auto fail = [](const std::string& what, const std::string& path) {
        throw std::runtime_error(what + "（" + path + "：" + std::strerror(errno) + "）");
    };
    std::error_code made;
    std::filesystem::create_directories(relocation.to, made);
    if (made) {
        errno = made.value();
        fail("セーブフォルダを作れません", relocation.to);
    }
    removeStaleStages(relocation.to);
    std::string stage = relocation.to + "/" + std::string(StagePrefix) + "XXXXXX";
    if (!mkdtemp(stage.data()))
        fail("書き戻しの準備ができません", relocation.to);
    folders_.push_back(stage);
    destination_ = stage + "/";
    // The old folder's parents inside the stage, then the link in its place.
    const std::vector<std::string> parts = components(relocation.from);
    std::string folder = stage;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        folder += "/" + parts[i];
        if (mkdir(folder.c_str(), 0700) != 0) {
            remove();
            fail("書き戻しの準備ができません", folder);
        }
        folders_.push_back(folder);
    }
    link_ = folder + "/" + parts.back();
    if (symlink(relocation.to.c_str(), link_.c_str()) != 0) {
        link_.clear();
        remove();
        fail("書き戻しの準備ができません", folder);
    }
}

RelocationStage::~RelocationStage()
{
    remove();
}

void RelocationStage::remove()
{
    if (!link_.empty())
        unlink(link_.c_str());
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
        rmdir(folder->c_str());
    link_.clear();
    folders_.clear();
}

}  // namespace vesk
