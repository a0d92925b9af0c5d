#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "unlha/Error.h"
#include "unlha/io/Stream.h"

namespace unlha {

// A new file in `folder` that never outlives the process unless put in place.
// Where the file system allows it, the file has no name at all (O_TMPFILE)
// until moveTo() links it in, so the kernel removes it however the process
// ends, SIGKILL included. Elsewhere it has a name that begins with ".unlha-",
// so that no list shows it, entered for removal on SIGINT, SIGTERM and SIGHUP
// before it exists; such names left by a process that was killed are removed
// once they are a day old, when a later one is made in the same folder.
// Hears of a name about to be made, and of one that could not be made.
struct NameWitness {
    std::function<void(const std::string&)> before;
    std::function<void(const std::string&)> taken;
};

class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& folder);  // IoError
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // A path that opens this file until it is put in place or destroyed: its
    // name, or for a file without one, its descriptor under /proc/self/fd.
    const std::string& path() const { return path_; }
    int descriptor() const { return fd_; }
    // Whether the file has a name yet (it has none while unnamed and open).
    bool named() const { return named_; }
    // Flushes the data to the disk and closes the file. A file without a name
    // stays open, since closing it would remove it, until it is put in place.
    void syncAndClose();
    // Closes the file without flushing it (the same exception).
    void close();
    // Replaces `target` by this file in one step and syncs the folder, so the
    // new name survives a crash.
    void renameTo(const std::string& target);
    // Gives a file without a name a hidden one in its folder, entered for
    // removal on a signal like any named temporary, so that putting it in
    // place is a single rename (IoError). Files that have a name keep it.
    // `witness` hears of each name before the file gets it, and again if the
    // name was taken, so that a journal holds the name before the file does.
    void giveHiddenName(const NameWitness& witness = {});
    // Replaces `target`, which must be in the file's folder, by this file in
    // one step, flushing nothing: the caller flushes what needs it.
    void moveTo(const std::string& target);
    // A named file that a signal should leave for the journal to finish.
    void keepOnSignal();

private:
    void closeDescriptor();
    void leaveRemovalOnSignal();

    std::string folder_;
    std::string path_;
    int fd_ = -1;
    bool named_ = false;
    bool placed_ = false;
    std::size_t removalOnSignal_ = 0;
    bool enteredForRemoval_ = true;  // while named_, until placed or kept
};

// For tests: temporary files get names, as where the file system has no
// unnamed files.
void setNamedTemporaries(bool named);

// The file name prefix of every temporary the archiver makes.
inline constexpr char TemporaryPrefix[] = ".unlha-";
// Whether `name` is of the form the archiver's named temporaries have.
bool isTemporaryName(const std::string& name);
// Whether temporary files in `folder` can be made without a name, so that a
// killed process leaves none there.
bool hasUnnamedTemporaries(const std::string& folder);
// Removes temporaries of ours in `folder` that are older than a day: a
// process killed outright cannot remove its own.
void removeStaleTemporaries(const std::string& folder);

// Writes to an open file descriptor. A failed write does not throw, so that
// the decoder feeding it finishes its member cleanly; the caller asks
// failure() afterwards.
class DescriptorSink : public ByteSink {
public:
    explicit DescriptorSink(int fd) : fd_(fd) { }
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
// the error number of a failure, or 0.
std::vector<int> syncFiles(const std::vector<std::string>& paths);
// Flushes the folder's entries to disk, so that a rename in it survives a crash.
void syncFolder(const std::string& folder);
// The text of errno for messages.
std::string systemError(int error);
// An IoError that says `what` failed and why, keeping the error number.
IoError systemFailure(const std::string& what, int error);

}  // namespace unlha
