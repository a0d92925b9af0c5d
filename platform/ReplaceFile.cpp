/*
 * Replaces a file in one step by writing the new contents to a separate file, flushing it and
 * renaming it over the target. The preferred path writes an unnamed O_TMPFILE in the folder, links
 * it under a free hidden name and renames that over the target. When no such file opens, or
 * namedOnly is set, it writes under a hidden mkostemp name instead, after clearing stale ones.
 * Every failure goes through failed, so errno still says why after cleanup.
 */
#include "platform/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace vesk {

namespace {

// Read on each replacement, so setNamedReplacement applies to every later call.
std::atomic<bool> namedOnly{false};

constexpr std::size_t SuffixLength = 6;  // ".XXXXXX", as mkstemp fills it

std::string inFolder(const std::string& folder, const std::string& name)
{
    // For folder "/a" and name "x" this gives "/a/x"; an empty folder leaves the bare name,
    // relative to the current folder.
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string hiddenPattern(const std::string& folder, const std::string& name)
{
    // For name "vesk.ini" the pattern is ".vesk.ini.XXXXXX", the shape removeStale later
    // recognises.
    return inFolder(folder, "." + name + "." + std::string(SuffixLength, 'X'));
}

// Hidden names of this file that a killed process left, a day old or more.
void removeStale(const std::string& folder, const std::string& name)
{
    constexpr time_t Day = 24 * 60 * 60;
    const std::string prefix = "." + name + ".";
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        const std::string found = entry->d_name;
        // Only entries of exactly the pattern's length with an alphanumeric suffix, regular files
        // not followed through links, and older than a day are unlinked.
        if (found.size() != prefix.size() + SuffixLength || found.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool suffix = true;
        for (std::size_t i = prefix.size(); i < found.size(); ++i)
            suffix = suffix && std::isalnum(static_cast<unsigned char>(found[i]));
        struct stat info { };
        if (suffix && fstatat(dirfd(dir), found.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            now - info.st_mtim.tv_sec > Day)
            unlinkat(dirfd(dir), found.c_str(), 0);
    }
    closedir(dir);
}

bool writeAll(int fd, const std::string& contents, mode_t mode)
{
    // Permissions are set on the descriptor before any content is written, since the O_TMPFILE
    // file starts at 0600.
    if (fchmod(fd, mode) != 0)
        return false;
    for (std::size_t done = 0; done < contents.size();) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAndFlush(int fd, const FileWriter& write)
{
    // fsync before the rename means a crash cannot leave the target name on a file whose data
    // never reached the disk.
    return write(fd) && fsync(fd) == 0;
}

void syncFolder(const std::string& folder)
{
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Flushing the folder makes the rename itself durable; a failure here is not reported.
        fsync(fd);
        close(fd);
    }
}

// Keeps errno of a failure through the cleaning up after it.
template <typename Cleanup> bool failed(Cleanup cleanup)
{
    const int error = errno;
    cleanup();
    errno = error;
    return false;
}

// A link cannot replace a file: the unnamed one gets a passing hidden name,
// which is renamed over the target.
bool placeUnnamed(int fd, const std::string& folder, const std::string& name)
{
    const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string passing = hiddenPattern(folder, name);
        const int probe = mkstemp(passing.data());  // only to pick a free name
        if (probe < 0)
            return false;
        close(probe);
        // The probe name is released at once; if another process takes it before linkat, the link
        // fails with EEXIST and the loop tries a fresh name, up to 100 times.
        unlink(passing.c_str());
        // The /proc/self/fd path is tried first; only when it is missing (ENOENT) is linkat with
        // AT_EMPTY_PATH tried on the descriptor itself.
        if (linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, passing.c_str(), AT_SYMLINK_FOLLOW) != 0 &&
            !(errno == ENOENT && linkat(fd, "", AT_FDCWD, passing.c_str(), AT_EMPTY_PATH) == 0)) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (rename(passing.c_str(), inFolder(folder, name).c_str()) != 0)
            return failed([&] { unlink(passing.c_str()); });
        return true;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

void setNamedReplacement(bool named)
{
    namedOnly = named;
}

bool replaceFile(const std::string& folder, const std::string& name, const std::string& contents, mode_t mode,
    const std::function<void()>& beforePlacing)
{
    return replaceFileWith(
        folder, name, [&](int fd) { return writeAll(fd, contents, mode); }, beforePlacing);
}

bool replaceFileWith(const std::string& folder, const std::string& name, const FileWriter& write,
    const std::function<void()>& beforePlacing)
{
    const int unnamed =
        namedOnly ? -1 : open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        if (!writeAndFlush(unnamed, write))
            return failed([&] { close(unnamed); });
        if (beforePlacing)
            beforePlacing();
        const bool placed = placeUnnamed(unnamed, folder, name);
        if (!placed)
            return failed([&] { close(unnamed); });
        close(unnamed);
        syncFolder(folder);
        return true;
    }

    removeStale(folder, name);
    std::string temporary = hiddenPattern(folder, name);
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAndFlush(fd, write);
    // close is checked as well, because it can report a write error that write did not.
    if (close(fd) != 0 || !written)
        return failed([&] { unlink(temporary.c_str()); });
    if (beforePlacing)
        beforePlacing();
    if (rename(temporary.c_str(), inFolder(folder, name).c_str()) != 0)
        return failed([&] { unlink(temporary.c_str()); });
    syncFolder(folder);
    return true;
}

}  // namespace vesk
