#include "unlha/command/ArchiveToRead.h"

#include <sys/stat.h>

#include <cerrno>

#include "unlha/command/CommandError.h"
#include "unlha/command/CommandLine.h"
#include "unlha/command/Files.h"
#include "unlha/command/ResultCode.h"

namespace unlha {
namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a plain file";
}

}  // namespace

std::string regularArchiveToRead(const std::string& name)
{
    std::string path = archiveToRead(name);
    struct stat st;
    // The rules look for regular files only; a name that is something else
    // is refused as what it is rather than reported missing.
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (::stat(name.c_str(), &st) != 0)
            throw CommandError(result::ArchiveNotFound, {FailureKind::ArchiveMissing, path, error},
                "cannot open the archive " + path + ": " + systemError(error));
        path = name;
    }
    if (!S_ISREG(st.st_mode))
        throw CommandError(result::ArchiveNotReadable, {FailureKind::ArchiveNotAFile, path},
            "cannot read the archive " + path + ": not a regular file (" + kindOf(st.st_mode) + ")");
    return path;
}

}  // namespace unlha
