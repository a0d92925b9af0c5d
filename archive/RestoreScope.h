#pragma once
#include "catalogue/GameEntry.h"
#include "unlha/command/Members.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk {

// Why an archive of `title` must not be restored, or nothing when it may.
// A restore may write only where a backup of that game could have read: inside
// the save folder of one of `definitions` (those titled `title`, installed or
// not), or at or below a path that one of its file lines names, a name with
// '*' or '?' matching as the archiver matches it. Paths are compared with
// "//", "." and ".." folded, as the archiver folds them. The reason is the
// text the completion notice shows. An archive without members writes
// nothing and is never refused.
std::optional<std::string> restoreScopeRefusal(const std::string& title, const std::vector<GameEntry>& definitions,
    const std::vector<unlha::ListedMember>& members);

}  // namespace vesk
