/*
 * Reads a whole small text file into memory. readTextFile opens it without blocking and maps an
 * open failure to Missing or Unreadable. readOpened then uses fstat to check that it is a regular
 * file within MaxTextFileSize and reads it in 64 KiB chunks; any result other than Read leaves the
 * output empty.
 */
#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vesk {

namespace {

TextFileRead readOpened(int fd, std::string& bytes)
{
    struct stat info { };
    if (fstat(fd, &info) != 0)
        return TextFileRead::Unreadable;
    if (!S_ISREG(info.st_mode))
        return TextFileRead::NotAFile;
    if (static_cast<std::size_t>(info.st_size) > MaxTextFileSize)
        return TextFileRead::TooLarge;
    // The file may grow while it is read: one byte past the limit is enough
    // to know.
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried instead of being reported as Unreadable.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return TextFileRead::Unreadable;
        if (n == 0)
            return TextFileRead::Read;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > MaxTextFileSize)
            return TextFileRead::TooLarge;
    }
}

}  // namespace

TextFileRead readTextFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? TextFileRead::Missing : TextFileRead::Unreadable;
    const TextFileRead result = readOpened(fd, bytes);
    close(fd);
    // readOpened may have appended part of the file before failing, so those partial bytes are
    // dropped here.
    if (result != TextFileRead::Read)
        bytes.clear();
    return result;
}

}  // namespace vesk
