#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace unlha {

// A file an extraction is about to write, and its declared size.
struct PlannedFile {
    std::string folder;  // where it goes; it may not exist yet
    std::uint64_t size = 0;
};

// Fails with result NoRoom, before anything is written, when the files do
// not fit in the free space of the disks they go to. Until the renames the
// new files stand beside the ones they replace, so every byte counts; each
// file takes whole blocks. A disk whose free space cannot be asked is not
// checked: writing then fails as it may.
void checkRoom(const std::vector<PlannedFile>& files);

// For tests: the free bytes of the disk that holds `folder`.
void setFreeSpaceProbe(std::function<std::uint64_t(const std::string& folder)> probe);

}  // namespace unlha
