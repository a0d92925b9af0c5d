#pragma once
#include "archive/HistoryList.h"

#include <cstdint>
#include <ctime>
#include <string>

// The words the history window and the status line show.

namespace vesk {

// The key that opens the history window, as the menu shows it.
inline constexpr const char* HistoryKeyName = "F3";

// A local time: "2026/12/13 09:19:59".
std::string displayTime(std::time_t time);

// A size in bytes as a player reads it: "512 バイト", "3.4 KB", "12.0 MB", "1.5 GB".
std::string displaySize(std::uint64_t bytes);

// The kind of an archive of the history: バックアップ, リストア前, 同期の競合, ….
std::string kindText(HistoryKind kind);

// The question before restoring `entry` of `title`, naming the game and the date.
std::string restoreQuestion(const std::string& title, const HistoryEntry& entry);

// The question before undoing the last restore with the safety copy `entry`.
std::string undoQuestion(const std::string& title, const HistoryEntry& entry);

// The status line for a game of the backup list.
std::string backupStatus(const ArchiveSummary& summary);

// The status line for an archive of the restore list: its time and size.
std::string archiveStatus(std::time_t time, std::uint64_t size);

// The status line after a restore: the safety copy that holds the replaced
// files (by its time, as the history window lists it), and how to put them
// back.
std::string safetyCopyStatus(const std::string& copyPath);

}  // namespace vesk
