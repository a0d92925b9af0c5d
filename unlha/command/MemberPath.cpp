/*
 * Decides whether an archive member may be extracted and where on disk it goes, and offers the
 * absolute-path and containment tests that callers apply to those destinations.
 */
#include "unlha/command/MemberPath.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace unlha {
namespace {

// Splits on '/' and checks every component, the one after a final slash included, because the loop
// runs while start is at most the size: "a/.." yields "a", then "..", and returns true, while
// "a/..b" returns false.
bool hasDotDotComponent(std::string_view path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

std::string withoutTrailingSlashes(std::string path)
{
    // Stops at one character, so "/" stays the root instead of becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::optional<Refusal> refusalOf(const Member& member)
{
    if (member.path.empty() || member.path == "/")
        return Refusal{FailureKind::MemberUnnamed, "it has no name"};
    if (hasDotDotComponent(member.path))
        return Refusal{FailureKind::MemberClimbsOut, "its path contains \"..\""};
    // A mode without type bits says nothing, so it passes; with them, a folder must be S_IFDIR and
    // anything else S_IFREG.
    if (member.unixMode && (*member.unixMode & S_IFMT) != 0) {
        const auto type = *member.unixMode & S_IFMT;
        if (member.isDirectory() ? type != S_IFDIR : type != S_IFREG)
            return Refusal{FailureKind::MemberNotFileOrFolder, "it is neither a plain file nor a folder"};
    }
    return std::nullopt;
}

std::string destinationOf(const std::string& memberPath, const std::optional<std::string>& destination)
{
    if (!destination)
        return withoutTrailingSlashes(memberPath);
    // Leading slashes are dropped so an absolute member lands below the destination: "out/" with
    // "/a/b/" gives "out/a/b"; a path of slashes only is kept whole.
    const std::size_t firstNonSlash = memberPath.find_first_not_of('/');
    return withoutTrailingSlashes(
        *destination + memberPath.substr(firstNonSlash == std::string::npos ? 0 : firstNonSlash));
}

std::string absolutePath(const std::string& path)
{
    return withoutTrailingSlashes(std::filesystem::absolute(path).lexically_normal().string());
}

bool isBelow(const std::string& path, const std::string& folder)
{
    // Under the root, any path longer than "/" is below it; elsewhere the '/' right after the
    // prefix keeps "/ab" from counting as below "/a".
    if (folder == "/")
        return path.size() > 1;
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

}  // namespace unlha
