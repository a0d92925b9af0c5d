#pragma once
#include "archive/ArchiveList.h"

class QListWidget;

namespace vesk {

// A line of the archive list keeps, beside its text, the file it was read
// from, so that restore and deletion find an archive whose extension is not
// spelled ".lzh".
void appendArchiveLine(QListWidget& list, const ArchiveFile& archive);
ArchiveFile archiveOnLine(const QListWidget& list, int row);

}  // namespace vesk
