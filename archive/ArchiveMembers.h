#pragma once
#include "unlha/format/Archive.h"

#include <string>
#include <vector>

namespace vesk {

// The members of an archive as its headers describe them, read without
// decoding any data. Raises the reader's error (unlha::Error) when the archive
// cannot be opened or a header is damaged.
std::vector<unlha::Member> archiveMembers(const std::string& archivePath);

// Whether two archives hold the same save state: the same members in the same
// order, with the same paths, sizes, times (to the nanosecond where stored), permissions and CRCs.
bool sameMembers(const std::vector<unlha::Member>& a, const std::vector<unlha::Member>& b);

// Where the archiver's restore puts a member: its stored path, below the
// current folder when it is relative, with "//", "." and ".." folded.
std::string restoredPath(const unlha::Member& member);

}  // namespace vesk
