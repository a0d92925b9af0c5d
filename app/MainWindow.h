#pragma once
#include "archive/ArchiveOperation.h"
#include "archive/ArchiveTask.h"
#include "archive/Archiver.h"
#include "archive/RestoreSafety.h"
#include "catalogue/GameEntry.h"
#include "catalogue/Placeholders.h"
#include "platform/FileList.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QFrame;
class QListWidget;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTabBar;

namespace vesk {
struct HistoryEntry;
struct OperationResult;
}  // namespace vesk

namespace vesk {

// What a close handler may do with the close: None abandons it.
enum class CloseAction { None, Hide, Free, Minimize };

// The main window. Its controls and state are private members under their
// designed names; the controls' names are also their object names. The
// program's entry reads the end status through endStatus(). The options
// dialog is handed the three settings members by reference, so it needs no
// friendship; tests reach the state through their one probe, WindowProbe.
// Each handler takes the toolkit's event arguments, Sender first. Every
// handler reached from a menu, a tab or a list runs through the one guard, so
// an error is shown and the window goes on.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // Builds the controls, empties the state, then runs FormCreate in the
    // guard. When FormCreate ends the program, endStatus() holds the exit status.
    // The window owns the archiver it hands to its commands.
    explicit TForm1(std::unique_ptr<Archiver> archiver = linkedArchiver(), QWidget* parent = nullptr);
    ~TForm1() override;

    // The exit status when start-up ended the program instead of opening the
    // window.
    std::optional<int> endStatus() const { return EndStatus; }

    // Start-up and close.
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender, CloseAction& Action);
    void LoadSettings();
    void SaveSettings();

    // Window commands.
    void TabControl1Change(QObject* Sender);
    void ListBox1MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void ListBox2MouseDown(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void backup4Click(QObject* Sender);
    void restore4Click(QObject* Sender);
    void K2Click(QObject* Sender);
    void K4Click(QObject* Sender);
    void K5Click(QObject* Sender);

    // Game list.
    void LoadGameList();
    bool ParseGameDefinition(const std::string& fileName, int slot);
    void definitionReportClick(QObject* Sender);

    // Archives.
    void LoadArchiveList();
    void DFClick(QObject* Sender);
    void backup1Click(QObject* Sender);
    void backup2Click(QObject* Sender);
    void restore1Click(QObject* Sender);
    void restore2Click(QObject* Sender);

    // Options.
    void optionClick(QObject* Sender);

    // History and the status line.
    void history1Click(QObject* Sender);
    void history4Click(QObject* Sender);
    void ShowStatus();
    void ShowRestoreStatus(const std::string& safetyCopy);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct WindowProbe;

    // The hidden file lists of the definition folder and the backup folder.
    FileList FileListBox1{"*.txt"};
    // Archives of titles that begin with "." are listed too; the archiver's
    // temporary files never end in ".lzh".
    FileList FileListBox2{"*.lzh", DotNames::Listed};

    // State.
    // One slot per listed game; it grows as the game list needs.
    std::vector<GameEntry> Games;
    // Expands the definitions' folder lines for one rebuild of the game list.
    PlaceholderExpander DefinitionPlaceholders;
    bool BatchMode = false;
    std::string BackupFolder;
    std::string ArchiveCommand;
    std::string DialogSwitch;
    int HistoryKeep = 5;  // archives kept per game in its history folder

    // Set when a batch backup had a failure, so that the run ends with status 1.
    bool BatchFailed = false;
    // Set when start-up ends the program instead of opening the window.
    std::optional<int> EndStatus;

    // Controls: a test finds them by their object names, which are these.
    QFrame* Bevel1;
    QTabBar* TabControl1;  // a bare tab bar: the lists sit below it, not on pages
    QListWidget* ListBox1;
    QListWidget* ListBox2;
    QStatusBar* StatusBar1;

    // Main menu. A menu is enabled through its menuAction().
    QMenuBar* MainMenu1;
    QMenu* Backup;
    QAction* backup1;
    QAction* backup2;
    QMenu* Restore;
    QAction* restore1;
    QAction* restore2;
    QMenu* k8;
    QAction* DF;
    QAction* K2;
    QAction* N2;
    QAction* option;
    QMenu* K3;
    QAction* K4;
    QAction* N1;
    QAction* K5;
    QAction* definitionReport;  // after the specified items: 定義ファイルの確認

    // Popup menu of both lists.
    QMenu* PopupMenu1;
    QAction* backup4;
    QAction* restore4;

    // The history window, from the restore tab: an item under Restore and
    // one in the popup, after the items above.
    QAction* history1;
    QAction* history4;

    // Which lines of a list a command takes.
    enum class Lines { All, Selected };
    // Runs `take` on the lines a command takes, from the top: every line, or
    // the selected ones, each with its number among them and their count.
    static void forEachLine(
        const QListWidget& list, Lines which, const std::function<void(int row, int number, int count)>& take);
    // The settings each archive command runs with.
    ArchiveSettings archiveSettings() const;
    OperationResult backUp(Lines which);
    // The archives it relocated into today's save folders are put in `relocated`.
    OperationResult restore(Lines which, std::vector<RelocatedArchive>& relocated);

    std::unique_ptr<Archiver> archiver_;

    OperationResult restoreHistoryEntry(const HistoryEntry& entry, QWidget* owner);
    void buildLayout();
    void buildMenus();
    void connectHandlers();
    void connectCommand(QAction* item, void (TForm1::*handler)(QObject*));
};

}  // namespace vesk
