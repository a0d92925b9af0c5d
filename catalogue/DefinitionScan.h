#pragma once
#include "catalogue/GameEntry.h"

#include <string>
#include <vector>

namespace vesk {

// Every well-formed definition in `definitionFolder` (its "*.txt" plain
// files, the mask matched without regard to case) whose title is exactly
// `title`, whether or not its check file is there. A definition that cannot
// be read or is not well formed is passed over. The current directory is not
// changed.
std::vector<GameEntry> definitionsTitled(const std::string& definitionFolder, const std::string& title);

}  // namespace vesk
