#pragma once
#include <string>
#include <vector>

namespace vesk {

// One supported game, as its definition file describes it.
struct GameEntry {
    std::string Title;                   // shown in the backup list; base name of the archive
    std::string Folder;                  // the save folder, ending in the separator
    std::string CheckFile;               // must open at Folder + CheckFile for the game to be listed
    std::vector<std::string> FileLines;  // the file lines in file order, each named below Folder
};

// The paths the file lines name: Folder followed by each line.
std::vector<std::string> savePaths(const GameEntry& game);
}  // namespace vesk
