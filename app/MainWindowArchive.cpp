#include "app/MainWindow.h"

#include "app/CompletionNotice.h"
#include "app/ProgressWindow.h"
#include "archive/ArchiveDeletion.h"
#include "archive/ArchiveList.h"
#include "archive/ArchiveOperation.h"
#include "archive/FolderLock.h"
#include "archive/HistorySteps.h"
#include "platform/Application.h"
#include "platform/ListText.h"
#include "platform/ProgramFolder.h"

#include <QListWidget>

#include <functional>
#include <iostream>
#include <memory>
#include <vector>

// The archive list, backup, restore and deletion.

namespace vesk {

namespace {

// Each line of ListBox2 keeps the file it was read from, so that restore and
// deletion find an archive whose extension is not spelled ".lzh".
constexpr int ArchiveFileRole = Qt::UserRole + 1;

ArchiveFile archiveOnLine(const QListWidget& list, int row)
{
    const QVariant fileName = list.item(row)->data(ArchiveFileRole);
    if (!fileName.isValid())
        return archiveNamed(lineText(list, row));
    const QByteArray bytes = fileName.toByteArray();
    return {lineText(list, row), std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
}

bool confirmed(const std::string& question)
{
    return application().MessageBox(question, application().title(), MbYesNo) != IdNo;
}

void notify(const std::string& finished, const OperationResult& result)
{
    const Notice notice = completionNotice(finished, result);
    application().MessageBox(notice.text, application().title(), notice.flags);
}

ArchiveSettings archiveSettings(const TForm1& window)
{
    return {window.BackupFolder, window.ArchiveCommand, window.DialogSwitch};
}

// The backup folder's lock, then the history around each backup.
TaskHooks backupHooks(const TForm1& window)
{
    return withFolderLock(window.BackupFolder, backupHistory(window.BackupFolder, window.HistoryKeep));
}

// The backup folder's lock, then the scope check and the safety copy around
// each restore; relocated archives are noted in `relocated`.
TaskHooks restoreHooks(
    const TForm1& window, Archiver& archiver, std::shared_ptr<std::vector<RelocatedArchive>> relocated)
{
    return withFolderLock(window.BackupFolder,
        restoreSafety(
            archiver, window.BackupFolder, {programFolder() + "DataFile", window.HistoryKeep, std::move(relocated)}));
}

void notifyRestore(const OperationResult& result, const std::vector<RelocatedArchive>& relocated)
{
    const Notice notice = withRelocations(completionNotice("リストア終了しました", result), relocated, result);
    application().MessageBox(notice.text, application().title(), notice.flags);
}

int selectedCount(const QListWidget& list)
{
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
    FileListBox2.update();
    for (const ArchiveFile& archive : archiveList(FileListBox2.names())) {
        appendLine(*ListBox2, archive.name);
        ListBox2->item(ListBox2->count() - 1)
            ->setData(
                ArchiveFileRole, QByteArray(archive.fileName.data(), static_cast<qsizetype>(archive.fileName.size())));
    }
    ListBox2->setCurrentRow(-1);
}

void TForm1::DFClick(QObject*)
{
    if (!confirmed("選択しているファイルを削除します。よろしいですか？"))
        return;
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

OperationResult TForm1::backUp(Lines which)
{
    ProgressDisplay progress(this);
    ArchiveOperation backup = backupOperation(*archiver_, progress.callback(), backupHooks(*this));
    forEachLine(*ListBox1, which, [&](int row, int number, int count) {
        backup.run(backupTask(archiveSettings(*this), Games[row]), number, count);
    });
    return backup.result();
}

OperationResult TForm1::restore(Lines which, std::vector<RelocatedArchive>& relocated)
{
    ProgressDisplay progress(this);
    const auto noted = std::make_shared<std::vector<RelocatedArchive>>();
    ArchiveOperation restore =
        restoreOperation(*archiver_, progress.callback(), restoreHooks(*this, *archiver_, noted));
    forEachLine(*ListBox2, which, [&](int row, int number, int count) {
        restore.run(restoreTask(archiveSettings(*this), archiveOnLine(*ListBox2, row)), number, count);
    });
    relocated = *noted;
    return restore.result();
}

void TForm1::backup1Click(QObject*)
{
    if (!BatchMode && !confirmed("一括バックアップします。よろしいですか？"))
        return;
    const OperationResult result = backUp(Lines::All);
    // Warnings alone are told, and the run still counts as a success.
    if (BatchMode && (!result.failures.empty() || !result.warnings.empty())) {
        BatchFailed = BatchFailed || !result.failures.empty();
        reportFailures(std::cerr, application().title(), result);
    }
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
    LoadGameList();
    notify("バックアップ終了しました", result);
}

void TForm1::restore1Click(QObject*)
{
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
