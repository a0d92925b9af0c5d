#pragma once
#include "catalogue/GameEntry.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// Every well-formed definition in `definitionFolder` (its "*.txt" plain
// files, the mask matched without regard to case) whose title is exactly
// `title`, whether or not its check file is there. A definition that cannot
// be read or is not well formed is passed over. The current directory is not
// changed.
std::vector<GameEntry> definitionsTitled(const std::string& definitionFolder, const std::string& title);

// The same for many titles: the folder is read once, the first time a title
// is asked for, so that a restore of many archives does not read thousands
// of definitions once per archive. Definitions changed after that first
// question are not seen.
class DefinitionScan {
public:
    explicit DefinitionScan(std::string definitionFolder);

    const std::vector<GameEntry>& titled(const std::string& title);

private:
    std::string folder_;
    std::optional<std::map<std::string, std::vector<GameEntry>>> byTitle_;
};

}  // namespace vesk
