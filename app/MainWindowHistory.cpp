#include "app/MainWindow.h"

#include "app/ArchiveLine.h"
#include "app/HistoryText.h"
#include "app/HistoryWindow.h"
#include "app/ProgressWindow.h"
#include "archive/ArchiveOperation.h"
#include "archive/FolderLock.h"
#include "archive/HistoryList.h"
#include "archive/HistorySteps.h"
#include "platform/CodePage.h"
#include "platform/ListText.h"
#include "platform/ProgramFolder.h"

#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>

#include <sys/stat.h>

// The history window and the status line.

namespace vesk {

// The window opens on the game of the restore list's current line (the caret
// line, as the popup takes it).
void TForm1::history1Click(QObject*)
{
    const int row = itemIndex(*ListBox2);
    const std::string title =
        row < 0 ? std::string() : titleOfArchive(BackupFolder, archiveOnLine(*ListBox2, row).name);
    // A backup folder pointed into a history folder (as players once did to
    // restore an older state) shows the history of the backup folder above.
    const std::string above = backupFolderAround(BackupFolder);
    THistoryForm Form3(this, *archiver_, above.empty() ? BackupFolder : above, title,
        [this](const HistoryEntry& entry, QWidget* owner) { return restoreHistoryEntry(entry, owner); });
    Form3.ShowModal();
}

void TForm1::history4Click(QObject* Sender)
{
    history1Click(Sender);
}

// An archive of the history is restored as any archive of the restore list:
// contained, whole or nothing, the safety copy first; from its own folder, so
// that an archive of a history folder is its title's.
OperationResult TForm1::restoreHistoryEntry(const HistoryEntry& entry, QWidget* owner)
{
    std::string kept;
    OperationResult result;
    {
        ProgressDisplay progress(owner);
        // The backup folder's lock, as around every backup and restore.
        ArchiveOperation restore = restoreOperation(*archiver_, progress.callback(),
            withFolderLock(BackupFolder,
                restoreSafety(*archiver_, entry.folder,
                    {.definitionFolder = programFolder() + "DataFile",
                        .historyKeep = HistoryKeep,
                        .kept = [&kept](const std::string& copy) { kept = copy; }})));
        restore.run(restoreTask({entry.folder, ArchiveCommand, DialogSwitch}, entry.archive), 1, 1);
        result = restore.result();
    }
    ShowRestoreStatus(kept);
    return result;
}

// What is kept for the current line of the list shown: read from the file
// system (a stat, and the names of the game's history folder), never from an
// archive, so that moving through the list costs nothing to see.
void TForm1::ShowStatus()
{
    StatusBar1->setToolTip({});
    if (TabControl1->currentIndex() == 0) {
        const int row = ListBox1->currentRow();
        if (row < 0 || row >= static_cast<int>(Games.size()))
            StatusBar1->clearMessage();
        else
            StatusBar1->showMessage(toDisplay(backupStatus(summarizeArchive(BackupFolder, Games[row].Title))));
        return;
    }
    const int row = ListBox2->currentRow();
    struct stat info { };
    if (row < 0 || stat((BackupFolder + archiveOnLine(*ListBox2, row).fileName).c_str(), &info) != 0)
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(
            toDisplay(archiveStatus(info.st_mtim.tv_sec, static_cast<std::uint64_t>(info.st_size))));
}

// After a restore the status line tells where the replaced files went, as
// long as that copy is there (a failed restore may have taken it back).
void TForm1::ShowRestoreStatus(const std::string& safetyCopy)
{
    struct stat info { };
    if (safetyCopy.empty() || stat(safetyCopy.c_str(), &info) != 0) {
        ShowStatus();
        return;
    }
    StatusBar1->showMessage(toDisplay(safetyCopyStatus(safetyCopy)));
    StatusBar1->setToolTip(toDisplay(safetyCopy));
}

}  // namespace vesk
