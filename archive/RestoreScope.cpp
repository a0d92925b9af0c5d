#include "archive/RestoreScope.h"

#include "archive/ArchiveMembers.h"
#include "unlha/command/CommandLine.h"
#include "unlha/command/MemberPath.h"

#include <fnmatch.h>

#include <algorithm>

namespace vesk {

namespace {

bool below(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return path.size() > 1;
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool atOrBelow(const std::string& path, const std::string& root)
{
    return path == root || below(path, root);
}

// One file argument of a definition as the archiver takes it: a path, or a
// pattern for the names of a folder.
struct NamedPath {
    std::string path;     // folded; the folder for a pattern
    std::string pattern;  // empty for a plain path
};

NamedPath namedPath(const std::string& word)
{
    const std::size_t cut = word.find_last_of('/');
    const std::string base = word.substr(cut == std::string::npos ? 0 : cut + 1);
    if (base.find_first_of("*?") == std::string::npos)
        return {unlha::absolutePath(word), {}};
    const std::string prefix = word.substr(0, word.size() - base.size());
    // "*.*" means every name, as the archiver reads it.
    return {unlha::absolutePath(prefix.empty() ? "." : prefix), base == "*.*" ? "*" : base};
}

// A pattern covers the names it matches in its folder and everything below them.
bool covers(const NamedPath& named, const std::string& path)
{
    if (named.pattern.empty())
        return atOrBelow(path, named.path);
    if (!below(path, named.path))
        return false;
    const std::size_t start = named.path == "/" ? 1 : named.path.size() + 1;
    const std::string name = path.substr(start, path.find('/', start) - start);
    return fnmatch(named.pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool allowedBy(const GameEntry& definition, const std::string& path)
{
    if (below(path, unlha::absolutePath(definition.Folder)))
        return true;
    const std::vector<std::string> words = unlha::splitCommandLine(definition.FileArgs);
    return std::any_of(words.begin(), words.end(),
        [&](const std::string& word) { return !word.empty() && covers(namedPath(word), path); });
}

}  // namespace

std::optional<std::string> restoreScopeRefusal(
    const std::string& title, const std::vector<GameEntry>& definitions, const std::vector<unlha::Member>& members)
{
    // An archive without members writes nothing, wherever its game lives.
    if (definitions.empty() && !members.empty())
        return "ゲーム定義「" + title + "」が DataFile にないため書き戻せません";
    for (const unlha::Member& member : members) {
        const std::string path = restoredPath(member);
        const bool allowed = std::any_of(definitions.begin(), definitions.end(),
            [&](const GameEntry& definition) { return allowedBy(definition, path); });
        if (!allowed)
            return "「" + path + "」はセーブフォルダ「" + definitions.front().Folder + "」の外にあるため書き戻せません";
    }
    return std::nullopt;
}

}  // namespace vesk
