/*
 * Splits a command-line file argument into a folder and a case-blind wildcard pattern when its
 * last name holds '*' or '?'. It then uses them to list matching names on disk and to decide
 * whether an absolute path falls under the argument.
 */
#include "unlha/command/FileArgument.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

#include "unlha/command/MemberPath.h"

namespace unlha {

FileArgument::FileArgument(std::string given) : given_(std::move(given))
{
    const std::string base = given_.substr(given_.find_last_of('/') + 1);
    if (base.find_first_of("*?") == std::string::npos)
        return;
    folder_ = given_.substr(0, given_.size() - base.size());
    pattern_ = base == "*.*" ? "*" : base;
}

bool FileArgument::matches(const std::string& name) const
{
    return hasPattern() && ::fnmatch(pattern_.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::vector<std::string> FileArgument::paths() const
{
    struct stat st;
    // A file that exists under the given name wins over the pattern, even when that name holds a
    // wildcard.
    if (!hasPattern() || ::stat(given_.c_str(), &st) == 0)
        return {given_};
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder_.empty() ? "." : folder_.c_str());
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && matches(name))
            found.push_back(folder_ + name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

bool FileArgument::covers(const std::string& absolute) const
{
    if (given_.empty())
        return false;
    const std::string named = absolutePath(given_);
    if (absolute == named || isBelow(absolute, named))
        return true;
    if (!hasPattern())
        return false;
    const std::string folder = absolutePath(folder_.empty() ? "." : folder_);
    if (!isBelow(absolute, folder))
        return false;
    // Skips the folder and its '/': for folder "/src" and path "/src/a.c/x", start is 5 and the
    // name matched is "a.c".
    const std::size_t start = folder == "/" ? 1 : folder.size() + 1;
    return matches(absolute.substr(start, absolute.find('/', start) - start));
}

}  // namespace unlha
