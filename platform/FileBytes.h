#pragma once
#include <cstddef>
#include <string>

namespace vesk {

// Settings and definition files are small text files; anything larger is
// refused rather than read into memory.
inline constexpr std::size_t MaxTextFileSize = 1024 * 1024;

enum class TextFileRead {
    Read,
    Missing,     // no such file
    Unreadable,  // there, but cannot be opened or read
    NotAFile,    // a folder, a named pipe, a device
    TooLarge,    // more than MaxTextFileSize bytes
};

// Reads a settings or definition file whole into `bytes`. It is opened
// without blocking, so a named pipe never waits for a writer, and only a
// regular file of at most MaxTextFileSize bytes is read. On any other
// result `bytes` is left empty.
TextFileRead readTextFile(const std::string& path, std::string& bytes);

}  // namespace vesk
