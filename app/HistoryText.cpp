/*
 * Turns times, sizes, history kinds and archive summaries into the Japanese phrases that the
 * history window, its confirmation questions and the status line show. The restore and undo
 * questions both end with the same overwrite warning.
 */
#include "app/HistoryText.h"

#include "platform/Path.h"

#include <cstdio>

namespace vesk {

namespace {

const char* const OverwriteWarning = "\n\n※注意：既存のデータは上書きされます！！";

}  // namespace

std::string displayTime(std::time_t time)
{
    std::tm local{};
    // localtime_r converts to local time; the 32-byte buffer holds the 19-character stamp.
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
    return text;
}

std::string displaySize(std::uint64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + " バイト";
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    // The value starts in KB and is divided while it is at least 1024: 1,572,864 bytes gives 1536
    // KB, then 1.5, shown as "1.5 MB".
    double value = static_cast<double>(bytes) / 1024;
    int unit = 0;
    // unit < 3 stops at TB, so larger sizes show as thousands of TB.
    for (; value >= 1024 && unit < 3; ++unit)
        value /= 1024;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string kindText(HistoryKind kind)
{
    switch (kind) {
        case HistoryKind::Current: return "バックアップ（現在）";
        case HistoryKind::Generation: return "バックアップ";
        case HistoryKind::SafetyCopy: return "リストア前";
        case HistoryKind::SyncConflict: return "同期の競合";
        case HistoryKind::HandCopy: return "手動で追加";
    }
    // Reached only for a value outside the enumerators; gives an empty text.
    return {};
}

std::string restoreQuestion(const std::string& title, const HistoryEntry& entry)
{
    return "「" + title + "」を " + displayTime(entry.time) + " の書庫（" + kindText(entry.kind) +
        "）からリストアします。よろしいですか？" + OverwriteWarning;
}

std::string undoQuestion(const std::string& title, const HistoryEntry& entry)
{
    return "「" + title + "」を " + displayTime(entry.time) + " のリストア前の状態に戻します。よろしいですか？" +
        OverwriteWarning;
}

std::string backupStatus(const ArchiveSummary& summary)
{
    const std::string generations = "履歴の世代 " + std::to_string(summary.generations);
    if (!summary.exists)
        return "まだバックアップがありません　" + generations;
    return "最終バックアップ " + displayTime(summary.time) + "　" + displaySize(summary.size) + "　" + generations;
}

std::string archiveStatus(std::time_t time, std::uint64_t size)
{
    return "書庫の日時 " + displayTime(time) + "　" + displaySize(size);
}

std::string safetyCopyStatus(const std::string& copyPath)
{
    // The copy's time as the history window lists it: its stamp, written
    // "2026/12/13 10:08:06" (short enough for the status bar of the window's
    // designed width).
    std::string when = copyPath.substr(copyPath.find_last_of(PathSeparatorChar) + 1);
    // With no separator in copyPath, npos + 1 is 0 and the whole path is used. A name
    // isHistoryName accepts keeps its first 19 characters, with '/' written at 4 and 7 and ':' at
    // 13 and 16; any other name is shown as it is.
    if (isHistoryName(when)) {
        when.resize(19);
        for (const std::size_t at : {4, 7})
            when[at] = '/';
        for (const std::size_t at : {13, 16})
            when[at] = ':';
    }
    return "リストア前の状態を残しました（" + when + "）　元に戻すには履歴（" + HistoryKeyName + "）の「元に戻す」";
}

}  // namespace vesk
