#include "unlha/command/Sources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <thread>

#include "unlha/command/CommandError.h"
#include "unlha/command/FileArgument.h"
#include "unlha/command/Files.h"
#include "unlha/command/MemberPath.h"
#include "unlha/command/ResultCode.h"

namespace unlha {
namespace {

// Only a name that is not there is skipped. Anything else that stops a save
// from being read (a folder that cannot be entered, a failing disk) fails the
// backup: skipping it would keep the archive's stale copy and report success.
bool missing(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

void skipOrFail(Log& log, const std::string& path, int error)
{
    if (!missing(error))
        throw CommandError(result::SourceNotReadable, {FailureKind::SourceUnreadable, path, error},
            "cannot read " + path + ": " + systemError(error));
    log.warning("skipped " + path + ": " + systemError(error));
}

struct Collector {
    Collector(bool storeFullPaths, Log& warnings) : fullPaths(storeFullPaths), log(warnings) { }

    bool fullPaths;
    Log& log;
    bool haveArchive = false;
    struct stat archive { };
    std::set<std::string> storedPaths;
    std::vector<Source> sources;

    bool isArchive(const struct stat& st) const
    {
        return haveArchive && st.st_dev == archive.st_dev && st.st_ino == archive.st_ino;
    }

    void add(const std::string& storedPath, const std::string& diskPath, const struct stat& st)
    {
        if (!storedPaths.insert(storedPath).second)
            return;
        sources.push_back({storedPath, diskPath, S_ISDIR(st.st_mode), st.st_mtim.tv_sec,
            static_cast<std::uint32_t>(st.st_mtim.tv_nsec), static_cast<std::uint16_t>(st.st_mode)});
    }

    // `st` is what the path is (links followed for names from the command line,
    // not followed below a folder).
    void visit(const std::string& storedPath, const std::string& diskPath, const struct stat& st)
    {
        if (isArchive(st))
            return;
        if (S_ISREG(st.st_mode)) {
            add(storedPath, diskPath, st);
        } else if (S_ISDIR(st.st_mode)) {
            const std::string folder = storedPath.empty() || storedPath.back() == '/' ? storedPath : storedPath + "/";
            if (!folder.empty() && folder != "/")
                add(folder, diskPath, st);
            for (const std::string& name : namesIn(diskPath)) {
                const std::string child = diskPath == "/" ? "/" + name : diskPath + "/" + name;
                struct stat childStat;
                if (::lstat(child.c_str(), &childStat) != 0) {
                    skipOrFail(log, child, errno);
                    continue;
                }
                visit(folder + name, child, childStat);
            }
        } else {
            log.warning("skipped " + diskPath + ": neither a file nor a folder");
        }
    }

    std::vector<std::string> namesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) {
            skipOrFail(log, folder, errno);
            return names;
        }
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
            errno = 0;
        }
        const int error = errno;
        ::closedir(dir);
        if (error != 0)
            throw CommandError(result::SourceNotReadable, {FailureKind::SourceUnreadable, folder, error},
                "cannot read folder " + folder + ": " + systemError(error));
        std::sort(names.begin(), names.end());
        return names;
    }

    void name(const std::string& given, bool mayBePattern = true)
    {
        struct stat st;
        if (::stat(given.c_str(), &st) == 0) {
            const std::string absolute = absolutePath(given);
            const std::string stored = fullPaths ? absolute : absolute.substr(absolute.find_last_of('/') + 1);
            visit(stored, absolute, st);
            return;
        }
        const int error = errno;
        const FileArgument argument(given);
        if (!mayBePattern || !argument.hasPattern() || !missing(error)) {
            skipOrFail(log, given, error);
            return;
        }
        const std::string& prefix = argument.folder();
        bool matched = false;
        for (const std::string& candidate : namesIn(prefix.empty() ? "." : prefix)) {
            if (!argument.matches(candidate))
                continue;
            matched = true;
            name(prefix + candidate, false);
        }
        if (!matched)
            log.warning("skipped " + given + ": no file matches");
    }
};

}  // namespace

std::vector<Source> collectSources(
    const std::vector<std::string>& names, bool fullPaths, const std::string& archivePath, Log& log)
{
    Collector collector(fullPaths, log);
    collector.haveArchive = ::stat(archivePath.c_str(), &collector.archive) == 0;
    for (const std::string& given : names)
        collector.name(given);
    return std::move(collector.sources);
}

namespace {

std::function<void(const std::string&)>& afterSourceRead()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool sameVersion(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
        a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

[[noreturn]] void cannotRead(const std::string& path, int error)
{
    throw CommandError(result::SourceNotReadable, {FailureKind::SourceUnreadable, path, error},
        "cannot read " + path + ": " + systemError(error));
}

bool writtenWithin(const struct stat& st, std::chrono::milliseconds span)
{
    using namespace std::chrono;
    const auto written = seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec);
    return system_clock::now().time_since_epoch() - written < span;
}

}  // namespace

bool Settling::wait(const std::string& path)
{
    settled_ = waitFor(path);
    return settled_;
}

bool Settling::waitFor(const std::string& path)
{
    using namespace std::chrono;
    struct stat last { };
    if (::stat(path.c_str(), &last) != 0)
        return true;  // the read itself reports it
    for (;;) {
        // Writing and truncating set the modification time; a file written
        // aside and renamed into place has the time of its writing.
        const auto changed = seconds(last.st_mtim.tv_sec) + nanoseconds(last.st_mtim.tv_nsec);
        const auto age = duration_cast<milliseconds>(system_clock::now().time_since_epoch() - changed);
        // A time in the future was not set by a write on this machine just
        // now (a file copied from one whose clock runs ahead): settled.
        if (age >= SettleQuiet || age < milliseconds(0))
            return true;
        if (budget_ <= milliseconds(0))
            return false;
        const milliseconds nap = std::clamp(std::min(SettleQuiet - age, budget_), milliseconds(1), SettleQuiet);
        std::this_thread::sleep_for(nap);
        budget_ -= nap;
        struct stat now { };
        if (::stat(path.c_str(), &now) != 0)
            return true;
        last = now;
    }
}

void setAfterSourceRead(std::function<void(const std::string& path)> hook)
{
    afterSourceRead() = std::move(hook);
}

FileContents readSource(const std::string& path, Settling* settling)
{
    for (int attempt = 0; attempt < ReadAttempts; ++attempt) {
        if (settling)
            settling->wait(path);
        // Opened anew each time: a save renamed into place is another file.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            cannotRead(path, errno);
        struct Closer {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat before { };
        if (::fstat(fd, &before) != 0)
            cannotRead(path, errno);
        if (S_ISDIR(before.st_mode))
            cannotRead(path, EISDIR);
        if (!S_ISREG(before.st_mode))
            throw CommandError(
                result::SourceNotReadable, {FailureKind::SourceNotAFile, path}, "cannot read " + path + ": not a file");
        FileContents contents;
        const std::size_t size = static_cast<std::size_t>(before.st_size);
        contents.bytes.resize(size);
        std::size_t done = 0;
        // Read to the size it had and try one byte past it: a file that grew
        // is a changed one, and that byte tells it without a larger buffer
        // (which cost a save of 54 MB 135 MB of memory).
        std::uint8_t beyond = 0;
        while (done <= size) {
            const bool past = done == size;
            const ssize_t got = ::pread(
                fd, past ? &beyond : contents.bytes.data() + done, past ? 1 : size - done, static_cast<off_t>(done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                cannotRead(path, errno);
            }
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        if (afterSourceRead())
            afterSourceRead()(path);
        struct stat after { };
        if (::fstat(fd, &after) != 0)
            cannotRead(path, errno);
        if (!sameVersion(before, after) || done != static_cast<std::size_t>(before.st_size))
            continue;
        // Written since the wait, and then not again: the version read is
        // the settled one only if the game has finished with it.
        if (settling && settling->settled() && writtenWithin(before, SettleQuiet) && settling->wait(path)) {
            struct stat now { };
            if (::stat(path.c_str(), &now) == 0 && !sameVersion(now, before))
                continue;
        }
        contents.mtime = {before.st_mtim.tv_sec, static_cast<std::uint32_t>(before.st_mtim.tv_nsec)};
        contents.mode = static_cast<std::uint16_t>(before.st_mode);
        return contents;
    }
    throw CommandError(result::SourceNotReadable, {FailureKind::SourceKeptChanging, path},
        "cannot read " + path + ": it kept changing while it was read (" + std::to_string(ReadAttempts) + " attempts)");
}

}  // namespace unlha
