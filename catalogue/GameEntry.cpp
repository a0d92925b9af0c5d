/*
 * Joins each file line to the game's folder in file order; Folder is expected to end in the
 * separator, so nothing is inserted between them.
 */
#include "catalogue/GameEntry.h"

namespace vesk {

std::vector<std::string> savePaths(const GameEntry& game)
{
    std::vector<std::string> paths;
    paths.reserve(game.FileLines.size());
    for (const std::string& line : game.FileLines)
        paths.push_back(game.Folder + line);
    return paths;
}

}  // namespace vesk
