#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

namespace vesk {

// Writes a new file's contents into its open descriptor, and its
// permissions and times where it sets them; false, with errno set, when it
// cannot.
using FileWriter = std::function<bool(int fd)>;

// Replaces the file `name` in `folder` ("" for the current folder) by the one
// `write` writes, in one step: readers see the old file or the new one, never
// a part, and a crash keeps one of them whole. The new file is written
// without a name (O_TMPFILE) and linked in only when complete and flushed, so
// the kernel removes it however the process ends. Where the file system has
// no unnamed files, it is written under the hidden name "." + name +
// ".XXXXXX"; such names that a killed process left are removed once a day
// old, on the next write of that name. Returns false, with errno set, when
// the file could not be replaced; it is then unchanged. `beforePlacing` runs
// when the new file is complete, before it takes the old one's place (for
// tests).
bool replaceFileWith(const std::string& folder, const std::string& name, const FileWriter& write,
    const std::function<void()>& beforePlacing = {});

// The same for a file that holds `contents` with permissions `mode`.
bool replaceFile(const std::string& folder, const std::string& name, const std::string& contents, mode_t mode,
    const std::function<void()>& beforePlacing = {});

// For tests: write under a hidden name, as where unnamed files are missing.
void setNamedReplacement(bool named);

}  // namespace vesk
