#pragma once
#include "unlha/command/Members.h"

#include <string>

namespace vesk {

// Where the archiver's restore puts a member: its stored path, below the
// current folder when it is relative, with "//", "." and ".." folded.
std::string restoredPath(const unlha::ListedMember& member);

}  // namespace vesk
