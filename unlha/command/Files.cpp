#include "unlha/command/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "unlha/Error.h"
#include "unlha/command/RemovalOnSignal.h"

namespace unlha {
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw IoError("cannot open folder " + folder + ": " + systemError(errno));
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL) throw IoError("cannot sync folder " + folder + ": " + systemError(error));
}

void startWriteBack(int fd) { ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }

std::vector<std::string> syncFiles(const std::vector<std::string>& paths) {
    // Flushes waiting together share the file system's journal commits.
    constexpr std::size_t kAtOnce = 16;
    std::vector<std::string> errors(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < paths.size();) {
            const int fd = ::open(paths[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || ::fsync(fd) != 0) errors[i] = "cannot flush " + paths[i] + " to disk: " + systemError(errno);
            if (fd >= 0) ::close(fd);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < std::min(kAtOnce, paths.size()); ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    return errors;
}

std::string systemError(int error) { return std::strerror(error); }

TemporaryFile::TemporaryFile(const std::string& folder) {
    std::string pattern = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + ".unlha-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) throw IoError("cannot create a temporary file in " + folder + ": " + systemError(errno));
    path_ = name.data();
    try {
        removalOnSignal_ = removeOnSignal(path_);
    } catch (...) {
        ::close(fd_);
        ::unlink(path_.c_str());
        throw;
    }
}

TemporaryFile::~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
    forgetRemovalOnSignal(removalOnSignal_);
}

void TemporaryFile::syncAndClose() {
    if (fd_ < 0) return;
    const int synced = ::fsync(fd_);
    const int error = errno;
    const int closed = ::close(fd_);
    fd_ = -1;
    if (synced != 0 || closed != 0)
        throw IoError("cannot write " + path_ + ": " + systemError(synced != 0 ? error : errno));
}

void TemporaryFile::close() {
    if (fd_ < 0) return;
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) throw IoError("cannot write " + path_ + ": " + systemError(errno));
}

void TemporaryFile::renameTo(const std::string& target) {
    syncAndClose();
    moveTo(target);
    syncFolder(folderOf(target));
}

void TemporaryFile::moveTo(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0)
        throw IoError("cannot replace " + target + ": " + systemError(errno));
    renamed_ = true;
}

void DescriptorSink::write(const std::uint8_t* data, std::size_t n) {
    while (n > 0 && error_ == 0) {
        const ssize_t written = ::write(fd_, data, n);
        if (written < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        data += written;
        n -= static_cast<std::size_t>(written);
    }
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void makeFolders(const std::string& path, std::vector<std::string>& created) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) == 0) {
        if (!path.empty() && !S_ISDIR(st.st_mode)) throw IoError(path + " exists and is not a folder");
        return;
    }
    const std::string parent = folderOf(path);
    if (parent != path && parent != ".") makeFolders(parent, created);
    if (::mkdir(path.c_str(), 0777) == 0)
        created.push_back(path);
    else if (errno != EEXIST)
        throw IoError("cannot create folder " + path + ": " + systemError(errno));
}

}  // namespace unlha
