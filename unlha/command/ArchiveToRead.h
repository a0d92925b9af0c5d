#pragma once
#include <string>

namespace unlha {

// The archive that x, l and t read, found by archiveToRead()'s rules.
// CommandError: ArchiveNotFound when there is none, ArchiveNotReadable when
// it is not a regular file (a FIFO would block the reader until some writer
// came, /dev/zero would never end).
std::string regularArchiveToRead(const std::string& name);

}  // namespace unlha
