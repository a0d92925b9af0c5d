#include "archive/RestoreScope.h"

#include "archive/ArchiveMembers.h"
#include "unlha/command/FileArgument.h"
#include "unlha/command/MemberPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace vesk {

namespace {

// As many links in a row as the system itself follows.
constexpr int MostLinks = 40;

// An absolute, folded path with every symbolic link along it resolved, the
// last name included: where a write to it really lands. Names that do not
// exist yet are taken as they are (the restore creates them there), and so
// is a chain of links longer than the system follows.
std::string realPathOf(const std::string& absolute, int links = 0)
{
    std::string real = "/";
    for (std::size_t start = 1; start <= absolute.size();) {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string name = absolute.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        const std::string next = real == "/" ? "/" + name : real + "/" + name;
        struct stat info { };
        if (links < MostLinks && lstat(next.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
            std::vector<char> text(static_cast<std::size_t>(info.st_size) + 2);
            const ssize_t n = readlink(next.c_str(), text.data(), text.size());
            if (n > 0) {
                const std::string target(text.data(), static_cast<std::size_t>(n));
                real = realPathOf(unlha::absolutePath(target.front() == '/' ? target : real + "/" + target), links + 1);
                continue;
            }
        }
        real = next;
    }
    return real;
}

bool atOrBelow(const std::string& path, const std::string& folder)
{
    return path == folder || unlha::isBelow(path, folder);
}

// Whether a file line names the destination, both as written and where it
// really lands: a link inside the save folder that leads out of it takes no
// write outside.
bool namedBy(const unlha::FileArgument& line, const std::string& path, const std::string& real)
{
    if (!line.covers(path))
        return false;
    if (atOrBelow(real, realPathOf(unlha::absolutePath(line.given()))))
        return true;
    if (!line.hasPattern())
        return false;
    const std::string folder = realPathOf(unlha::absolutePath(line.folder().empty() ? "." : line.folder()));
    if (!unlha::isBelow(real, folder))
        return false;
    const std::size_t start = folder == "/" ? 1 : folder.size() + 1;
    return line.matches(real.substr(start, real.find('/', start) - start));
}

bool allowedBy(const GameEntry& definition, const std::string& path, const std::string& real)
{
    const std::vector<std::string> named = savePaths(definition);
    return std::any_of(named.begin(), named.end(),
        [&](const std::string& saved) { return namedBy(unlha::FileArgument(saved), path, real); });
}

}  // namespace

std::optional<std::string> restoreScopeRefusal(const std::string& title, const std::vector<GameEntry>& definitions,
    const std::vector<unlha::ListedMember>& members)
{
    // An archive without members writes nothing, wherever its game lives.
    if (definitions.empty() && !members.empty())
        return "ゲーム定義「" + title + "」が DataFile にないため書き戻せません";
    for (const unlha::ListedMember& member : members) {
        const std::string path = restoredPath(member);
        const std::string real = realPathOf(path);
        const bool allowed = std::any_of(definitions.begin(), definitions.end(),
            [&](const GameEntry& definition) { return allowedBy(definition, path, real); });
        if (allowed)
            continue;
        const std::string& folder = definitions.front().Folder;
        if (real != path)
            return "「" + path + "」の実際の場所「" + real + "」はゲーム定義「" + title +
                "」のファイルの外にあるため書き戻せません";
        if (unlha::isBelow(path, unlha::absolutePath(folder)))
            return "「" + path + "」はゲーム定義「" + title + "」のファイルにないため書き戻せません";
        return "「" + path + "」はセーブフォルダ「" + folder + "」の外にあるため書き戻せません";
    }
    return std::nullopt;
}

}  // namespace vesk
