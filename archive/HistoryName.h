#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace vesk {

// Where a game's history lives: backupFolder + "history/" + title + "/".
std::string historyFolder(const std::string& backupFolder, const std::string& title);

// A time as the history names it, in local time: "YYYY-MM-DD HH.MM.SS".
std::string historyStamp(std::time_t time);

// Whether a name begins with a history stamp (a generation, a safety copy,
// or one of them with a suffix that keeps it apart from an earlier one).
bool isHistoryName(std::string_view name);

// What an archive of a game's history is, told by its file name.
enum class HistoryKind {
    Current,       // the game's archive in the backup folder
    Generation,    // "<stamp>.lzh": an archive a backup replaced
    SafetyCopy,    // "<stamp> リストア前.lzh": the files a restore replaced
    SyncConflict,  // "<name>.sync-conflict-<…>.lzh": left by a sync tool
    HandCopy,      // any other archive put into the history folder by hand
};

// The kind of an archive file (name with its extension) in a history folder.
// Only generations and safety copies are ever trimmed.
HistoryKind historyKindOf(std::string_view fileName);

// The name a sync tool's conflict copy was made from: "風の記憶" for
// "風の記憶.sync-conflict-20261213-091959-ICP7Y7U" (a name without its
// extension); nothing for any other name.
std::optional<std::string> syncConflictBase(std::string_view archiveName);

// The title an archive is restored as: its own name, or the name a sync
// tool's conflict copy was made from, unless it lies in a history folder
// (backupFolder is ".../history/<title>/"), where every archive is that
// folder's title's.
std::string titleOfArchive(const std::string& backupFolder, const std::string& archiveName);

// The history folder that receives the safety copy made before restoring the
// archive: that of titleOfArchive, which for an archive in a history folder
// is backupFolder itself.
std::string historyFolderOfArchive(const std::string& backupFolder, const std::string& archiveName);

// The history folder of Vesk's that `folder` is or lies inside (ending in
// the separator), or empty. A folder named "history" counts when one of its
// title folders holds a generation or a safety copy.
std::string enclosingHistoryFolder(const std::string& folder);

// The backup folder whose history folder `folder` is or lies inside (as
// enclosingHistoryFolder finds it), or empty.
std::string backupFolderAround(const std::string& folder);

// Orders history file names by age: the stamp, then what follows it, then
// the number " (2)", " (3)", … a taken name got, in the order the archives
// came (no number counts as 1).
using HistoryAge = std::tuple<std::string, std::string, unsigned long>;
HistoryAge historyAge(std::string_view fileName);

// `folder` + `base` + ".lzh", or with " (2)", " (3)", ... before ".lzh"
// when that name is taken: history never overwrites what it kept.
std::string unusedHistoryPath(const std::string& folder, const std::string& base);

}  // namespace vesk
