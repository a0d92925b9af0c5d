#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace vesk {

// Where a game's history lives: backupFolder + "history/" + title + "/".
std::string historyFolder(const std::string& backupFolder, const std::string& title);

// A time as the history names it, in local time: "YYYY-MM-DD HH.MM.SS".
std::string historyStamp(std::time_t time);

// Whether a name begins with a history stamp (a generation, a safety copy,
// or one of them with a suffix that keeps it apart from an earlier one).
bool isHistoryName(std::string_view name);

// The title an archive is restored as: its own name, unless it lies in a
// history folder (backupFolder is ".../history/<title>/" and the name is a
// stamp), where it is that folder's title.
std::string titleOfArchive(const std::string& backupFolder, const std::string& archiveName);

// The history folder that receives the safety copy made before restoring the
// archive: that of titleOfArchive, which for an archive in a history folder
// is backupFolder itself.
std::string historyFolderOfArchive(const std::string& backupFolder, const std::string& archiveName);

// `folder` + `base` + ".lzh", or with " (2)", " (3)", ... before ".lzh"
// when that name is taken: history never overwrites what it kept.
std::string unusedHistoryPath(const std::string& folder, const std::string& base);

}  // namespace vesk
