#pragma once
#include "catalogue/GameEntry.h"
#include "unlha/command/Members.h"

#include <optional>
#include <string>
#include <vector>

namespace vesk {

// Why an archive of `title` must not be restored, or nothing when it may.
// A restore may write only what a backup of that game reads: a path that a
// file line of one of `definitions` (those titled `title`, installed or not)
// names, or what lies below a folder one names, a name with '*' or '?'
// matching as the archiver matches it. Anything else in the save folder (the
// game's program, say) is not the archive's to replace. Paths are compared
// with "//", "." and ".." folded, as the archiver folds them, and again with
// every symbolic link resolved: a link inside the save folder that leads out
// of it (a Wine prefix's Documents) takes no write outside what the lines
// name. The reason is the text the completion notice shows. An archive
// without members writes nothing and is never refused.
std::optional<std::string> restoreScopeRefusal(const std::string& title, const std::vector<GameEntry>& definitions,
    const std::vector<unlha::ListedMember>& members);

}  // namespace vesk
