/*
 * Makes and places temporary files and flushes files and folders to disk. A TemporaryFile is
 * unnamed (O_TMPFILE) where possible, else named with the ".unlha-" prefix and entered for removal
 * on a signal before it exists. Its intended order is syncAndClose or giveHiddenName, then moveTo,
 * and renameTo does all three plus a folder sync. Once it is placed, the destructor leaves it
 * alone; otherwise the destructor unlinks a named file, and closing removes an unnamed one. The
 * first temporary made in a folder also sweeps out day-old leftovers there, once per process. The
 * module also holds parallel flushing, folder creation and errno-to-IoError helpers.
 */
#include "unlha/command/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "unlha/Error.h"
#include "unlha/command/RemovalOnSignal.h"

namespace unlha {
void syncFolder(const std::string& folder)
{
    // Opening read-only is enough; fsync on a folder descriptor flushes its entries.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw systemFailure("cannot open folder " + folder, errno);
    const int synced = ::fsync(fd);
    // Kept before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    // EINVAL means this file system cannot sync folders, which is taken as nothing to do rather
    // than a failure.
    if (synced != 0 && error != EINVAL)
        throw systemFailure("cannot sync folder " + folder, error);
}

void startWriteBack(int fd)
{
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

std::vector<int> syncFiles(const std::vector<std::string>& paths)
{
    // Flushes waiting together share the file system's journal commits.
    constexpr std::size_t AtOnce = 16;
    // One slot per path, so each thread writes only the slots it claims and no lock is needed.
    std::vector<int> errors(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // The atomic counter hands each index to exactly one thread; every worker stops once the
        // counter passes the end.
        for (std::size_t i; (i = next++) < paths.size();) {
            const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            // errno comes from open() when fd < 0, else from fsync().
            if (fd < 0 || ::fsync(fd) != 0)
                errors[i] = errno;
            if (fd >= 0)
                ::close(fd);
        }
    };
    std::vector<std::thread> threads;
    // The calling thread is one of the workers, so min(16, n) - 1 extra threads start: none for an
    // empty or single list, 15 for 40 paths.
    for (std::size_t t = 1; t < std::min(AtOnce, paths.size()); ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    return errors;
}

std::string systemError(int error)
{
    return std::strerror(error);
}

IoError systemFailure(const std::string& what, int error)
{
    return IoError(what + ": " + systemError(error), error);
}

namespace {

std::atomic<bool> namedOnly{false};

std::string inFolder(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A name for a new temporary in `folder`, of the form removeStaleTemporaries() knows.
std::string temporaryName(const std::string& folder)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mutex lock;
    // The generator is shared by all callers, so it is seeded once and drawn only under the lock.
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    std::string name = TemporaryPrefix;
    const std::lock_guard<std::mutex> hold(lock);
    for (int i = 0; i < 6; ++i)
        name += Letters[random() % (sizeof Letters - 1)];
    return inFolder(folder, name);
}

}  // namespace

bool isTemporaryName(const std::string& name)
{
    const std::size_t prefix = sizeof TemporaryPrefix - 1;
    // With the 7-character prefix, a valid name is exactly 13 characters, the last 6 letters or
    // digits, the form temporaryName() produces.
    return name.size() == prefix + 6 && name.compare(0, prefix, TemporaryPrefix) == 0 &&
        std::all_of(
            name.begin() + prefix, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

bool hasUnnamedTemporaries(const std::string& folder)
{
    if (namedOnly)
        return false;
    // A probe: the file made has no name, so closing it leaves nothing behind.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

namespace {

// Makes a new name in `folder` with `make` (which returns errno, 0 on
// success), entered for removal on a signal before it exists, with the
// signals held meanwhile: no moment is left where a signal would leave it.
std::string makeNamed(const std::string& folder, std::size_t& ticket,
    const std::function<int(const std::string&)>& make, const std::string& what, const NameWitness& witness = {})
{
    // A name may already exist (O_EXCL fails with EEXIST); after 100 such collisions it gives up
    // with EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = temporaryName(folder);
        // Signals stay held from the entry until the name exists or is forgotten, so a signal sees
        // either no file or a file already entered.
        const SignalsHeld held;
        const std::size_t entered = removeOnSignal(name);
        if (witness.before)
            witness.before(name);
        const int error = make(name);
        if (error == 0) {
            ticket = entered;
            return name;
        }
        // The name was not made here, so a signal must not remove whoever has it.
        forgetRemovalOnSignal(entered);
        if (witness.taken)
            witness.taken(name);
        if (error != EEXIST)
            throw systemFailure(what, error);
    }
    throw systemFailure(what, EEXIST);
}

// Each folder is swept once per process, when the first temporary goes there.
void sweepOnce(const std::string& folder)
{
    static std::mutex lock;
    static std::set<std::string> swept;
    {
        const std::lock_guard<std::mutex> hold(lock);
        // The set is keyed by the folder string as passed, and only the first insertion sweeps;
        // the sweep runs outside the lock.
        if (!swept.insert(folder).second)
            return;
    }
    removeStaleTemporaries(folder);
}

}  // namespace

void setNamedTemporaries(bool named)
{
    namedOnly = named;
}

void removeStaleTemporaries(const std::string& folder)
{
    // 86400 seconds: only files whose modification time is more than a day old count as left by a
    // killed process.
    constexpr time_t Day = 24 * 60 * 60;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat st { };
        // Not following links and skipping anything but regular files keeps the sweep to plain
        // files of the temporary form.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (now - st.st_mtim.tv_sec > Day)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

TemporaryFile::TemporaryFile(const std::string& folder) : folder_(folder.empty() ? "." : folder)
{
    // Set up before any name can be entered for removal by makeNamed().
    prepareRemovalOnSignal();
    sweepOnce(folder_);
    if (!namedOnly) {
        fd_ = ::open(folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            // The descriptor is the file's only hold, so this path stays valid only while fd_ is
            // open.
            path_ = "/proc/self/fd/" + std::to_string(fd_);
            return;
        }
        // Not every file system has unnamed files; a full table of
        // descriptors (many files being extracted) falls back as well.
    }
    named_ = true;
    path_ = makeNamed(
        folder_, removalOnSignal_,
        [this](const std::string& name) {
            // O_EXCL makes an existing name fail with EEXIST, which makeNamed() answers with a
            // fresh name.
            fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return fd_ < 0 ? errno : 0;
        },
        "cannot create a temporary file in " + folder_);
}

TemporaryFile::~TemporaryFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    // A placed file now belongs to its target name; an unnamed one needs nothing here, since
    // closing it removes it.
    if (named_ && !placed_) {
        ::unlink(path_.c_str());
        leaveRemovalOnSignal();
    }
}

void TemporaryFile::closeDescriptor()
{
    const int closed = ::close(fd_);
    // Cleared even when close() fails, so the destructor never closes the number a second time.
    fd_ = -1;
    if (closed != 0)
        throw systemFailure("cannot write " + path_, errno);
}

void TemporaryFile::syncAndClose()
{
    if (fd_ < 0)
        return;
    if (::fsync(fd_) != 0) {
        const int error = errno;
        // An unnamed file keeps its descriptor even on failure, since closing it would delete the
        // data.
        if (named_) {
            ::close(fd_);
            fd_ = -1;
        }
        throw systemFailure("cannot write " + path_, error);
    }
    if (named_)
        closeDescriptor();
}

void TemporaryFile::close()
{
    if (fd_ >= 0 && named_)
        closeDescriptor();
}

void TemporaryFile::renameTo(const std::string& target)
{
    // Data is flushed before the rename, and the folder after it, so a crash leaves the target
    // either whole-old or whole-new.
    syncAndClose();
    moveTo(target);
    syncFolder(folderOf(target));
}

void TemporaryFile::giveHiddenName(const NameWitness& witness)
{
    if (named_)
        return;
    // Linked in under a passing name, since a link cannot replace a file.
    path_ = makeNamed(
        folder_, removalOnSignal_,
        [this](const std::string& name) {
            // Links the open file in through its /proc/self/fd path, following that link to the
            // file itself.
            if (::linkat(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return 0;
            // Without /proc, the descriptor itself (allowed to privileged processes).
            if (errno == ENOENT && ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
                return 0;
            return errno;
        },
        "cannot put " + path_ + " in " + folder_, witness);
    // From here on the descriptor is no longer needed to keep the file, so it is closed.
    named_ = true;
    closeDescriptor();
}

void TemporaryFile::moveTo(const std::string& target)
{
    // Does nothing for a file already named; an unnamed one gets a hidden name first, since rename
    // needs a source name.
    giveHiddenName();
    if (::rename(path_.c_str(), target.c_str()) != 0)
        throw systemFailure("cannot replace " + target, errno);
    // Set before leaving the removal list, so the destructor no longer unlinks the old temporary
    // name, which is gone.
    placed_ = true;
    leaveRemovalOnSignal();
}

void TemporaryFile::keepOnSignal()
{
    leaveRemovalOnSignal();
}

void TemporaryFile::leaveRemovalOnSignal()
{
    // Only named files were ever entered, and the flag makes repeated calls harmless.
    if (named_ && enteredForRemoval_)
        forgetRemovalOnSignal(removalOnSignal_);
    enteredForRemoval_ = false;
}

void DescriptorSink::write(const std::uint8_t* data, std::size_t n)
{
    // Once a write fails, this and all later calls write nothing, so failure() keeps the first
    // errno.
    while (n > 0 && error_ == 0) {
        const ssize_t written = ::write(fd_, data, n);
        if (written < 0) {
            if (errno != EINTR)
                error_ = errno;
            // An interrupted write is retried as is; any other error ends the loop through error_.
            continue;
        }
        // Partial writes advance the data and loop until all n bytes are written.
        data += written;
        n -= static_cast<std::size_t>(written);
    }
}

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    // "a/b" gives "a", "/x" gives "/", and "x" gives ".".
    return path.substr(0, slash);
}

void makeFolders(const std::string& path, std::vector<std::string>& created)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) == 0) {
        if (!path.empty() && !S_ISDIR(st.st_mode))
            throw IoError(path + " exists and is not a folder", ENOTDIR);
        return;
    }
    const std::string parent = folderOf(path);
    // Recursing to the parent first makes `created` outermost first; for "a/b/c" with none
    // existing it ends as a, a/b, a/b/c, stopping at "." or at "/", whose parent is itself.
    if (parent != path && parent != ".")
        makeFolders(parent, created);
    // EEXIST is tolerated, since another process may create the folder between stat() and mkdir().
    if (::mkdir(path.c_str(), 0777) == 0)
        created.push_back(path);
    else if (errno != EEXIST)
        throw systemFailure("cannot create folder " + path, errno);
}

}  // namespace unlha
