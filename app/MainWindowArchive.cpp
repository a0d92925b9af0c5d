/*
 * Carries out the main window's archive commands: listing the backup folder's archives, deleting
 * the selected ones, and backing up or restoring every line or only the selected lines. Each
 * command picks its lines through forEachLine and runs one archive task per line, passing that
 * line's number and the count. The tasks run inside an ArchiveOperation with a lazily shown
 * progress window and hooks that hold the backup folder's lock around each task. Restore hooks
 * also report relocated archives into a shared vector and the last safety copy into a caller's
 * string, both read after the operation ends.
 */
#include "app/MainWindow.h"

#include "app/ArchiveLine.h"
#include "app/CompletionNotice.h"
#include "app/ProgressWindow.h"
#include "archive/ArchiveDeletion.h"
#include "archive/ArchiveList.h"
#include "archive/ArchiveOperation.h"
#include "archive/FolderLock.h"
#include "archive/HistorySteps.h"
#include "platform/Application.h"
#include "platform/DesktopNotice.h"
#include "platform/ListText.h"
#include "platform/ProgramFolder.h"
#include "platform/UserService.h"

#include <QListWidget>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

// The archive list, backup, restore and deletion.

namespace vesk {

namespace {

bool confirmed(const std::string& question)
{
    // Any answer other than No counts as consent.
    return application().MessageBox(question, application().title(), MbYesNo) != IdNo;
}

void notify(const std::string& finished, const OperationResult& result)
{
    const Notice notice = completionNotice(finished, result);
    application().MessageBox(notice.text, application().title(), notice.flags);
}

// The backup folder's lock, then the history around each backup.
TaskHooks backupHooks(const std::string& backupFolder, int historyKeep)
{
    // The lock is the outer hook, so the history steps run while the folder is held.
    return withFolderLock(backupFolder, backupHistory(backupFolder, historyKeep));
}

// The backup folder's lock, then the scope check and the safety copy around
// each restore; relocated archives are noted in `relocated`, and `kept`
// learns the last safety copy, for the status line.
TaskHooks restoreHooks(const std::string& backupFolder, int historyKeep, Archiver& archiver,
    std::shared_ptr<std::vector<RelocatedArchive>> relocated, std::string& kept)
{
    // The `kept` callback holds a reference to the caller's string, so these hooks must not
    // outlive that string; restore() ends its operation inside a block for this reason.
    return withFolderLock(backupFolder,
        restoreSafety(archiver, backupFolder,
            {.definitionFolder = programFolder() + "DataFile",
                .historyKeep = historyKeep,
                .relocated = std::move(relocated),
                .kept = [&kept](const std::string& copy) { kept = copy; }}));
}

void notifyRestore(const OperationResult& result, const std::vector<RelocatedArchive>& relocated)
{
    // The relocations are appended to the usual completion notice, so the user learns which
    // archives were moved.
    const Notice notice = withRelocations(completionNotice("リストア終了しました", result), relocated, result);
    application().MessageBox(notice.text, application().title(), notice.flags);
}

int selectedCount(const QListWidget& list)
{
    // This is recounted on each call, so forEachLine's Selected pass costs rows times rows.
    int count = 0;
    for (int i = 0; i < list.count(); ++i)
        count += list.item(i)->isSelected() ? 1 : 0;
    return count;
}

}  // namespace

// The lines are counted anew before each.
void TForm1::forEachLine(
    const QListWidget& list, Lines which, const std::function<void(int row, int number, int count)>& take)
{
    // Only selected lines are numbered. With rows 1 and 3 of five selected, take gets (1, 1, 2)
    // and then (3, 2, 2); with All it gets (i, i+1, 5).
    int number = 0;
    for (int i = 0; i < list.count(); ++i) {
        if (which == Lines::All)
            take(i, i + 1, list.count());
        else if (list.item(i)->isSelected())
            take(i, ++number, selectedCount(list));
    }
}

namespace {

const char* const RestoreWarning = "\n\n※注意：既存のデータは上書きされます！！";

}  // namespace

void TForm1::LoadArchiveList()
{
    ListBox2->clear();
    // The folder is read again, so archives made or deleted since the last read show up.
    FileListBox2.update();
    for (const ArchiveFile& archive : archiveList(FileListBox2.names()))
        appendArchiveLine(*ListBox2, archive);
    // No line is current afterwards.
    ListBox2->setCurrentRow(-1);
}

void TForm1::DFClick(QObject*)
{
    if (!confirmed("選択しているファイルを削除します。よろしいですか？"))
        return;
    // The chosen archives are gathered before anything is deleted, because LoadArchiveList clears
    // the list they are read from.
    std::vector<ArchiveFile> selected;
    forEachLine(
        *ListBox2, Lines::Selected, [&](int row, int, int) { selected.push_back(archiveOnLine(*ListBox2, row)); });
    // A file that cannot be deleted stays, shows again in the rebuilt list,
    // and is named with the reason.
    const OperationResult result = deleteArchives(BackupFolder, selected);
    LoadArchiveList();
    if (!result.failures.empty()) {
        const Notice notice = failureNotice(result);
        application().MessageBox(notice.text, application().title(), notice.flags);
    }
}

ArchiveSettings TForm1::archiveSettings() const
{
    return {BackupFolder, ArchiveCommand, DialogSwitch};
}

OperationResult TForm1::backUp(Lines which)
{
    // No progress window appears until the first progress report.
    ProgressDisplay progress(this);
    ArchiveOperation backup = backupOperation(*archiver_, progress.callback(), backupHooks(BackupFolder, HistoryKeep));
    forEachLine(*ListBox1, which,
        [&](int row, int number, int count) { backup.run(backupTask(archiveSettings(), Games[row]), number, count); });
    return backup.result();
}

OperationResult TForm1::restore(Lines which, std::vector<RelocatedArchive>& relocated)
{
    std::string kept;
    OperationResult result;
    {
        ProgressDisplay progress(this);
        const auto noted = std::make_shared<std::vector<RelocatedArchive>>();
        ArchiveOperation restore = restoreOperation(
            *archiver_, progress.callback(), restoreHooks(BackupFolder, HistoryKeep, *archiver_, noted, kept));
        forEachLine(*ListBox2, which, [&](int row, int number, int count) {
            restore.run(restoreTask(archiveSettings(), archiveOnLine(*ListBox2, row)), number, count);
        });
        // This copy is taken only after every line has run, so it holds all the relocations.
        relocated = *noted;
        result = restore.result();
    }
    ShowRestoreStatus(kept);
    return result;
}

void TForm1::backup1Click(QObject*)
{
    // A batch run asks nothing.
    if (!BatchMode && !confirmed("一括バックアップします。よろしいですか？"))
        return;
    const OperationResult result = backUp(Lines::All);
    // Warnings alone are told, and the run still counts as a success.
    if (BatchMode && (!result.failures.empty() || !result.warnings.empty())) {
        // BatchFailed stays set if start-up already set it.
        BatchFailed = BatchFailed || !result.failures.empty();
        reportFailures(std::cerr, application().title(), result);
        const DesktopNoticeText notice = failureNotification(result, currentUserService(), programFolder() + "vesk");
        notifyDesktop(notice.summary, notice.body);
    }
    // The list is pointed at BackupFolder again before rebuilding, so that new archives are
    // listed.
    FileListBox2.setDirectory(BackupFolder);
    LoadArchiveList();
    if (!BatchMode)
        notify("バックアップ終了しました", result);
}

void TForm1::backup2Click(QObject*)
{
    const OperationResult result = backUp(Lines::Selected);
    FileListBox2.setDirectory(BackupFolder);
    LoadArchiveList();
    // Unlike the batch backup, this one also reloads the game list.
    LoadGameList();
    notify("バックアップ終了しました", result);
}

void TForm1::restore1Click(QObject*)
{
    // Both restore questions end with the overwrite warning.
    if (!confirmed(std::string("一括リストアします。よろしいですか？") + RestoreWarning))
        return;
    std::vector<RelocatedArchive> relocated;
    const OperationResult result = restore(Lines::All, relocated);
    notifyRestore(result, relocated);
}

void TForm1::restore2Click(QObject*)
{
    if (!confirmed(std::string("個別リストアします。よろしいですか？") + RestoreWarning))
        return;
    std::vector<RelocatedArchive> relocated;
    const OperationResult result = restore(Lines::Selected, relocated);
    notifyRestore(result, relocated);
}

}  // namespace vesk
