#pragma once
#include "archive/ArchiveOperation.h"
#include "archive/HistoryList.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace vesk {

// Restores one archive of a history as every restore runs, with its progress
// shown over `owner`, and returns what happened.
using HistoryRestorer = std::function<OperationResult(const HistoryEntry& entry, QWidget* owner)>;

// The history window (履歴): every archive kept of one game, newest first,
// the current archive at the top. Any of them is restored after a question
// that names the game and the date; 元に戻す restores the newest safety copy,
// which holds what the last restore replaced.
class THistoryForm : public QDialog {
    Q_OBJECT

public:
    THistoryForm(QWidget* owner, Archiver& archiver, std::string backupFolder, const std::string& title,
        HistoryRestorer restore);

    // Runs the window modally, through the runner in use.
    void ShowModal();

    void GameBoxChange(QObject* Sender);
    void HistoryListChange(QObject* Sender);
    void RestoreButtonClick(QObject* Sender);
    void UndoButtonClick(QObject* Sender);

    // The game shown, and the archives listed for it, in list order.
    std::string shownTitle() const;
    const std::vector<HistoryEntry>& entries() const { return entries_; }

private:
    void buildLayout();
    void LoadHistory();
    void restoreEntry(const HistoryEntry& entry, const std::string& question);

    QLabel* GameLabel;
    QComboBox* GameBox;
    QLabel* ListLabel;
    QTreeWidget* HistoryList;
    QLabel* PathLabel;
    QPushButton* RestoreButton;
    QPushButton* UndoButton;
    QPushButton* CloseButton;

    Archiver& archiver_;
    std::string backupFolder_;
    HistoryRestorer restore_;
    std::vector<HistoryEntry> entries_;
};

// How ShowModal runs the window: exec() in the program. Tests replace it to
// work the window through its controls without a nested event loop; returns
// the runner in use before.
using HistoryWindowRunner = std::function<void(THistoryForm& window)>;
HistoryWindowRunner setHistoryWindowRunner(HistoryWindowRunner runner);

}  // namespace vesk
