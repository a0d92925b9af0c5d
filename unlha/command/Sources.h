#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "unlha/command/Log.h"
#include "unlha/format/Archive.h"

namespace unlha {

// A file or folder to pack, and the path it is stored under.
struct Source {
    std::string storedPath;  // a folder's ends in '/'
    std::string diskPath;
    bool folder = false;
    std::int64_t mtime = 0;
    std::uint32_t mtimeNanoseconds = 0;
    std::uint16_t mode = 0;
};

// The sources for the names on a command line: each file, and each folder
// with everything below it (folders before their contents, names in byte
// order). With fullPaths a source is stored under its absolute path, otherwise
// under its base name. A name that does not exist, and anything that is
// neither a file nor a folder, is skipped with a warning; a name that exists
// but cannot be looked at or listed (no permission to enter its folder) throws
// CommandError(SourceNotReadable). A base name with
// '*' or '?' that names no file matches the names of its folder. The archive
// being written (`archivePath`) is never its own source; a stored path given
// twice is packed once.
std::vector<Source> collectSources(
    const std::vector<std::string>& names, bool fullPaths, const std::string& archivePath, Log& log);

// A save is read only once it has settled: a game that saves by truncating
// and then writing, or in parts, leaves a file that looks whole to every
// check made during the read. A file changed within the last SettleQuiet is
// waited for until it has gone that long unchanged; one backup waits at most
// SettleBudget in all, so a run over many games stays quick.
constexpr std::chrono::milliseconds SettleQuiet{200};
constexpr std::chrono::milliseconds SettleBudget{3000};

class Settling {
public:
    explicit Settling(std::chrono::milliseconds budget = SettleBudget) : budget_(budget) { }
    // Waits for the file at `path` to settle, within what is left of the
    // budget. Returns false when it was still changing as the budget ran out.
    bool wait(const std::string& path);
    // What the last wait returned.
    bool settled() const { return settled_; }

private:
    bool waitFor(const std::string& path);

    std::chrono::milliseconds budget_;
    bool settled_ = true;
};

// Reads a file to pack whole. A game may write its save while it is read;
// the bytes are taken only when the file's size, modification time and
// change time are the same after the read as before it. Otherwise the file is
// read again, ReadAttempts times in all. A file that keeps changing, is not
// a regular file or cannot be read throws CommandError(SourceNotReadable).
constexpr int ReadAttempts = 3;
// With `settling`, a file that changed during a reading is waited for again
// before the next one, so that a save caught as the game began to write it
// is read once the game has finished.
FileContents readSource(const std::string& path, Settling* settling = nullptr);

// For tests: called after each reading of a file, before its status is compared.
void setAfterSourceRead(std::function<void(const std::string& path)> hook);

}  // namespace unlha
