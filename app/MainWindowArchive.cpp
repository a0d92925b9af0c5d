#include "app/MainWindow.h"

#include "app/CompletionNotice.h"
#include "app/ProgressWindow.h"
#include "archive/ArchiveList.h"
#include "archive/ArchiveOperation.h"
#include "archive/FolderLock.h"
#include "archive/HistorySteps.h"
#include "platform/Application.h"
#include "platform/ListText.h"
#include "platform/ProgramFolder.h"

#include <QListWidget>

#include <unistd.h>

#include <iostream>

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
// each restore.
TaskHooks restoreHooks(const TForm1& window, Archiver& archiver)
{
    return withFolderLock(window.BackupFolder,
        restoreSafety(archiver, window.BackupFolder, {programFolder() + "DataFile", window.HistoryKeep}));
}

int selectedCount(const QListWidget& list)
{
    int count = 0;
    for (int i = 0; i < list.count(); ++i)
        count += list.item(i)->isSelected() ? 1 : 0;
    return count;
}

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
    // A file that cannot be deleted stays and shows again in the rebuilt list.
    for (int i = 0; i < ListBox2->count(); ++i)
        if (ListBox2->item(i)->isSelected())
            unlink((BackupFolder + archiveOnLine(*ListBox2, i).fileName).c_str());
    LoadArchiveList();
}

void TForm1::backup1Click(QObject*)
{
    if (!BatchMode && !confirmed("一括バックアップします。よろしいですか？"))
        return;
    OperationResult result;
    {
        ProgressDisplay progress(this);
        ArchiveOperation backup = backupOperation(*archiver_, progress.callback(), backupHooks(*this));
        for (int i = 0; i < ListBox1->count(); ++i)
            backup.run(backupTask(archiveSettings(*this), Games[i]), i + 1, ListBox1->count());
        result = backup.result();
    }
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
    OperationResult result;
    {
        ProgressDisplay progress(this);
        ArchiveOperation backup = backupOperation(*archiver_, progress.callback(), backupHooks(*this));
        const int count = selectedCount(*ListBox1);
        int number = 0;
        for (int i = 0; i < ListBox1->count(); ++i)
            if (ListBox1->item(i)->isSelected())
                backup.run(backupTask(archiveSettings(*this), Games[i]), ++number, count);
        result = backup.result();
    }
    FileListBox2.setDirectory(BackupFolder);
    LoadArchiveList();
    LoadGameList();
    notify("バックアップ終了しました", result);
}

void TForm1::restore1Click(QObject*)
{
    if (!confirmed(std::string("一括リストアします。よろしいですか？") + RestoreWarning))
        return;
    OperationResult result;
    {
        ProgressDisplay progress(this);
        ArchiveOperation restore = restoreOperation(*archiver_, progress.callback(), restoreHooks(*this, *archiver_));
        for (int i = 0; i < ListBox2->count(); ++i)
            restore.run(restoreTask(archiveSettings(*this), archiveOnLine(*ListBox2, i)), i + 1, ListBox2->count());
        result = restore.result();
    }
    notify("リストア終了しました", result);
}

void TForm1::restore2Click(QObject*)
{
    if (!confirmed(std::string("個別リストアします。よろしいですか？") + RestoreWarning))
        return;
    OperationResult result;
    {
        ProgressDisplay progress(this);
        ArchiveOperation restore = restoreOperation(*archiver_, progress.callback(), restoreHooks(*this, *archiver_));
        const int count = selectedCount(*ListBox2);
        int number = 0;
        for (int i = 0; i < ListBox2->count(); ++i)
            if (ListBox2->item(i)->isSelected())
                restore.run(restoreTask(archiveSettings(*this), archiveOnLine(*ListBox2, i)), ++number, count);
        result = restore.result();
    }
    notify("リストア終了しました", result);
}

}  // namespace vesk
