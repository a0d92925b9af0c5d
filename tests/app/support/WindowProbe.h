#pragma once
#include "app/MainWindow.h"

namespace vesk {

// The tests' one way into the main window's state, which the window keeps to
// itself: they set up settings and games as start-up would, and read what a
// command left behind. Use it through test::probe(window).
struct WindowProbe {
    explicit WindowProbe(TForm1& window)
        : FileListBox1(window.FileListBox1),
          FileListBox2(window.FileListBox2),
          Games(window.Games),
          BatchMode(window.BatchMode),
          BackupFolder(window.BackupFolder),
          ArchiveCommand(window.ArchiveCommand),
          DialogSwitch(window.DialogSwitch),
          HistoryKeep(window.HistoryKeep),
          BatchFailed(window.BatchFailed),
          EndStatus(window.EndStatus)
    {
    }

    FileList& FileListBox1;
    FileList& FileListBox2;
    std::vector<GameEntry>& Games;
    bool& BatchMode;
    std::string& BackupFolder;
    std::string& ArchiveCommand;
    std::string& DialogSwitch;
    int& HistoryKeep;
    bool& BatchFailed;
    std::optional<int>& EndStatus;
};

namespace test {

inline WindowProbe probe(TForm1& window)
{
    return WindowProbe(window);
}

}  // namespace test

}  // namespace vesk
