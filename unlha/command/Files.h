#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "unlha/io/Stream.h"

namespace unlha {

// A new file in `folder` with a name that begins with ".", so that no list
// shows it. It is removed again unless renameTo() put it in place, also when
// SIGINT, SIGTERM or SIGHUP ends the process first.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& folder);  // IoError
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }
    int descriptor() const { return fd_; }
    // Flushes the data to the disk and closes the file.
    void syncAndClose();
    // Closes the file without flushing it.
    void close();
    // Replaces `target` by this file in one step and syncs the folder, so the
    // new name survives a crash.
    void renameTo(const std::string& target);
    // Replaces `target` by this closed file in one step, flushing nothing:
    // the caller flushes what needs it.
    void moveTo(const std::string& target);

private:
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
    std::size_t removalOnSignal_ = 0;
};

// Writes to an open file descriptor. A failed write does not throw, so that
// the decoder feeding it finishes its member cleanly; the caller asks
// failure() afterwards.
class DescriptorSink : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) {}
    void write(const std::uint8_t* data, std::size_t n) override;
    // errno of the first failed write, or 0.
    int failure() const { return error_; }

private:
    int fd_;
    int error_ = 0;
};

// The folder part of a path ("." when it has none, "/" for a file in the root).
std::string folderOf(const std::string& path);
// Creates the folder and every missing folder above it, adding those it
// created to `created`, outermost first. IoError.
void makeFolders(const std::string& path, std::vector<std::string>& created);
// Starts writing the file's data to disk without waiting for it, so that a
// later syncFiles() finds little left to do.
void startWriteBack(int fd);
// Flushes the files' data to disk, several at once, so that the file system
// serves them with few disk flushes rather than one each. Returns, per file,
// the error text of a failure, or an empty text.
std::vector<std::string> syncFiles(const std::vector<std::string>& paths);
// Flushes the folder's entries to disk, so that a rename in it survives a crash.
void syncFolder(const std::string& folder);
// The text of errno for messages.
std::string systemError(int error);

}  // namespace unlha
