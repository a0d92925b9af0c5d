#pragma once
#include "archive/ArchiveList.h"
#include "archive/Archiver.h"
#include "archive/HistoryName.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vesk {

// One archive a game's history holds.
struct HistoryEntry {
    HistoryKind kind = HistoryKind::Current;
    std::string folder;    // the folder it lies in, ending in the separator
    ArchiveFile archive;   // its name and file name in that folder
    std::time_t time = 0;  // the time its name carries, else its modification time
    std::uint64_t size = 0;
    int files = -1;  // the files it holds; -1 when its headers cannot be read

    std::string path() const { return folder + archive.fileName; }
};

// Every archive of a title, the current one first, then the rest newest
// first: the generations, safety copies and archives put in by hand in its
// history folder, and the copies a sync tool left of the archive beside it
// or in that folder. Only headers are read (by `archiver`), no data.
std::vector<HistoryEntry> listHistory(Archiver& archiver, const std::string& backupFolder, const std::string& title);

// The titles that have an archive in the backup folder or a history folder,
// in ascending order without regard to case. A sync tool's conflict copy is
// no title of its own.
std::vector<std::string> historyTitles(const std::string& backupFolder);

// What the status line tells of a game without opening any archive.
struct ArchiveSummary {
    bool exists = false;  // the current archive is there
    std::time_t time = 0;
    std::uint64_t size = 0;
    int generations = 0;
};

ArchiveSummary summarizeArchive(const std::string& backupFolder, const std::string& title);

}  // namespace vesk
