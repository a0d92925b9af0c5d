#include "unlha/command/Journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <set>

#include "unlha/Error.h"
#include "unlha/command/Files.h"

namespace unlha {
namespace {

// Records are separated by a zero byte, which no path holds: "F", hidden
// name, target for each file, entered before the file has that name; "W",
// hidden name, for a name that could not be made; then "C" once every file
// is entered.
constexpr char Header[] = "unlha rename journal 1";
constexpr char Extension[] = ".journal";

std::string& folderSetting()
{
    static std::string folder;
    return folder;
}

std::vector<std::string> records(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(text.substr(start, end - start));
    return fields;
}

bool readAll(int fd, std::string& text)
{
    char buffer[1 << 14];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Finishes one journal whose run is gone.
void finishJournal(const std::string& path, int fd, Recovery& recovery)
{
    std::string text;
    if (!readAll(fd, text)) {
        recovery.failures.push_back("cannot read " + path + ": " + systemError(errno));
        return;
    }
    const std::vector<std::string> fields = records(text);
    // A run killed while it made its journal had entered nothing yet.
    if (fields.empty()) {
        ::unlink(path.c_str());
        ++recovery.rolledBack;
        return;
    }
    if (fields.front() != Header) {
        recovery.failures.push_back(path + " is not a journal of renames");
        return;
    }
    const bool complete = fields.back() == "C";
    std::vector<std::pair<std::string, std::string>> files;
    std::set<std::string> withdrawn;
    for (std::size_t i = 1; i + 1 < fields.size();) {
        if (fields[i] == "F" && i + 2 < fields.size()) {
            files.emplace_back(fields[i + 1], fields[i + 2]);
            i += 3;
        } else if (fields[i] == "W") {
            withdrawn.insert(fields[i + 1]);
            i += 2;
        } else {
            break;
        }
    }
    std::set<std::string> folders;
    bool done = true;
    for (const auto& [hidden, target] : files) {
        // A file already renamed has no hidden name any more; a withdrawn
        // name, or one a kill came before, was never this run's.
        if (withdrawn.count(hidden) || !exists(hidden))
            continue;
        if (complete ? ::rename(hidden.c_str(), target.c_str()) == 0 : ::unlink(hidden.c_str()) == 0) {
            folders.insert(folderOf(target));
            continue;
        }
        done = false;
        recovery.failures.push_back(
            (complete ? "cannot put " + hidden + " in place of " + target : "cannot remove " + hidden) + ": " +
            systemError(errno));
    }
    for (const std::string& folder : folders) {
        try {
            syncFolder(folder);
        } catch (const IoError&) {
            // In place all the same; only not yet safe from a crash.
        }
    }
    if (!done)
        return;  // kept, to be tried again on the next start
    ::unlink(path.c_str());
    ++(complete ? recovery.rolledForward : recovery.rolledBack);
}

}  // namespace

RenameJournal::RenameJournal(std::string folder) : folder_(std::move(folder)) { }

RenameJournal::~RenameJournal()
{
    if (fd_ < 0)
        return;
    ::unlink(path_.c_str());
    ::close(fd_);
}

void RenameJournal::begin()
{
    if (folder_.empty() || fd_ >= 0)
        return;
    static std::atomic<unsigned> counter{0};
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST)
        throw IoError("cannot create the journal folder " + folder_ + ": " + systemError(errno), errno);
    for (;;) {
        path_ = folder_ + "/" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + Extension;
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            break;
        if (errno != EEXIST)
            throw IoError("cannot write the journal " + path_ + ": " + systemError(errno), errno);
    }
    // Held while this run lives, so that another start leaves it alone.
    ::flock(fd_, LOCK_EX);
    append(std::string(Header, sizeof Header));
    syncFolder(folder_);
}

void RenameJournal::append(const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw IoError("cannot write the journal " + path_ + ": " + systemError(errno), errno);
        done += static_cast<std::size_t>(put);
    }
}

void RenameJournal::add(const std::string& hidden, const std::string& target)
{
    if (folder_.empty())
        return;
    begin();
    // Written at once: a process killed now leaves it in the page cache.
    append(std::string("F\0", 2) + hidden + '\0' + target + '\0');
}

void RenameJournal::withdraw(const std::string& hidden)
{
    if (folder_.empty())
        return;
    append(std::string("W\0", 2) + hidden + '\0');
}

bool RenameJournal::commit()
{
    if (fd_ < 0)
        return false;
    append(std::string("C\0", 2));
    if (::fdatasync(fd_) != 0)
        throw IoError("cannot write the journal " + path_ + ": " + systemError(errno), errno);
    return true;
}

void setJournalFolder(const std::string& folder)
{
    folderSetting() = folder;
}

const std::string& journalFolder()
{
    return folderSetting();
}

Recovery finishJournals(const std::string& folder)
{
    Recovery recovery;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return recovery;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > sizeof Extension - 1 && name.ends_with(Extension))
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            finishJournal(path, fd, recovery);
        ::close(fd);
    }
    return recovery;
}

}  // namespace unlha
