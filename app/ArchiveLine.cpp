/*
 * Keeps an archive's file name as raw bytes in a hidden item role beside the line's text, and
 * rebuilds the archive from both by row.
 */
#include "app/ArchiveLine.h"

#include "platform/ListText.h"

#include <QListWidget>

namespace vesk {

namespace {

constexpr int ArchiveFileRole = Qt::UserRole + 1;

}  // namespace

void appendArchiveLine(QListWidget& list, const ArchiveFile& archive)
{
    appendLine(list, archive.name);
    list.item(list.count() - 1)
        ->setData(
            ArchiveFileRole, QByteArray(archive.fileName.data(), static_cast<qsizetype>(archive.fileName.size())));
}

ArchiveFile archiveOnLine(const QListWidget& list, int row)
{
    const QVariant fileName = list.item(row)->data(ArchiveFileRole);
    // A line added without that role falls back to the archive named by the line's text.
    if (!fileName.isValid())
        return archiveNamed(lineText(list, row));
    const QByteArray bytes = fileName.toByteArray();
    return {lineText(list, row), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
}

}  // namespace vesk
