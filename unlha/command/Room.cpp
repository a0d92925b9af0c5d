/*
 * Checks whether an extraction fits before anything is written. Each planned folder is mapped to
 * its nearest existing ancestor, and the files are grouped by that folder's device. File sizes are
 * rounded up to whole blocks and summed per device, then compared with the free space from
 * statvfs, or from the probe if a test has set one. The first short disk in device order throws
 * NoRoom.
 */
#include "unlha/command/Room.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <map>

#include "unlha/command/CommandError.h"
#include "unlha/command/Files.h"
#include "unlha/command/ResultCode.h"

namespace unlha {
namespace {

std::function<std::uint64_t(const std::string&)>& freeSpaceProbe()
{
    static std::function<std::uint64_t(const std::string&)> probe;
    return probe;
}

// The nearest folder at or above `folder` that exists: the folders a
// restore creates will be on its disk.
std::string existingFolder(std::string folder)
{
    struct stat st;
    // The loop also stops at "/" or ".", even when those cannot be stat'ed, so it always returns a
    // value.
    while (::stat(folder.c_str(), &st) != 0 && folder != "/" && folder != ".")
        folder = folderOf(folder);
    return folder;
}

struct Disk {
    std::string folder;  // one folder on it, for the message
    std::uint64_t blockSize = 0;
    std::uint64_t free = 0;
    std::uint64_t needed = 0;
};

}  // namespace

void setFreeSpaceProbe(std::function<std::uint64_t(const std::string& folder)> probe)
{
    freeSpaceProbe() = std::move(probe);
}

void checkRoom(const std::vector<PlannedFile>& files)
{
    std::map<std::string, std::string> existing;  // planned folder -> existing folder
    std::map<dev_t, Disk> disks;
    for (const PlannedFile& file : files) {
        // Results are cached per planned folder, so many files in one folder climb the tree only
        // once.
        auto found = existing.find(file.folder);
        if (found == existing.end())
            found = existing.emplace(file.folder, existingFolder(file.folder)).first;
        struct stat st;
        if (::stat(found->second.c_str(), &st) != 0)
            continue;
        auto disk = disks.find(st.st_dev);
        if (disk == disks.end()) {
            struct statvfs vfs;
            if (::statvfs(found->second.c_str(), &vfs) != 0)
                continue;
            const std::uint64_t free = freeSpaceProbe() ? freeSpaceProbe()(found->second)
                                                        : static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
            // An f_bsize of 0 is stored as 1, so the rounding below never divides by zero.
            disk = disks.emplace(st.st_dev, Disk{found->second, vfs.f_bsize ? vfs.f_bsize : 1, free, 0}).first;
        }
        Disk& d = disk->second;
        // For example, with 4096-byte blocks, 5000 bytes rounds to (5000 + 4095) / 4096 = 2
        // blocks, or 8192 bytes. A 0-byte file adds nothing.
        d.needed += (file.size + d.blockSize - 1) / d.blockSize * d.blockSize;
    }
    for (const auto& [device, disk] : disks)
        if (disk.needed > disk.free)
            throw CommandError(result::NoRoom, {FailureKind::NoRoom, disk.folder},
                "not enough room on the disk of " + disk.folder + ": " + std::to_string(disk.needed) +
                    " bytes needed, " + std::to_string(disk.free) + " bytes free");
}

}  // namespace unlha
