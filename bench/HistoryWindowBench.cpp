// Opens the history window over a backup folder of 500 games with 20
// generations each, and moves the main window's status line through all 500
// lines of the backup list, printing the CPU time (user + system, from
// getrusage) of each. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/history_window_bench
#include "app/HistoryText.h"
#include "app/HistoryWindow.h"
#include "app/MainWindow.h"
#include "archive/HistoryName.h"
#include "platform/Application.h"
#include "platform/ListText.h"
#include "unlha/command/Unlha.h"

#include "Controls.h"
#include "ScriptedMessageBoxes.h"
#include "TempProgramFolder.h"

#include <QApplication>
#include <QListWidget>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

using namespace vesk;

namespace {

// The folder holds Games × (Generations + 1) archives: 500 × 21 = 10,500, one current archive and
// 20 history ones per game.
constexpr int Games = 500;
constexpr int Generations = 20;
// Runs is odd, so Runs / 2 = 7 is the exact middle of the 15 sorted figures that print reports as
// the median.
constexpr int Runs = 15;

// Returns the user plus system processor time this process has used so far, in seconds; measure
// subtracts two readings and scales the difference to milliseconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figures {
    std::vector<double> cpu;
    std::vector<double> wall;
};

// Runs the work Runs times and records each run's processor and wall time in milliseconds. print
// sorts the two lists separately, so the median processor figure and the median wall figure may
// come from different runs.
template <class Work> Figures measure(Work&& work)
{
    Figures figures;
    for (int run = 0; run < Runs; ++run) {
        const double cpuBefore = cpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        work();
        figures.cpu.push_back((cpuSeconds() - cpuBefore) * 1000);
        figures.wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallBefore).count());
    }
    return figures;
}

// Takes the figures by value, so its sorting leaves the caller's lists in run order.
void print(const char* what, Figures figures)
{
    std::sort(figures.cpu.begin(), figures.cpu.end());
    std::sort(figures.wall.begin(), figures.wall.end());
    std::printf("%-44s CPU ms: median %7.2f  max %7.2f   wall ms: median %7.2f  max %7.2f   (%d runs)\n", what,
        figures.cpu[Runs / 2], figures.cpu.back(), figures.wall[Runs / 2], figures.wall.back(), Runs);
}

// Every game's archive and history are hard links of one real archive of
// two save files, so the folder is made in moments.
void makeBackupFolder(const test::TempProgramFolder& folder)
{
    folder.makeFolder("backup");
    folder.writeFile("saves/first.sav", std::string(40000, 'a'));
    folder.writeFile("saves/second.sav", std::string(9000, 'b'));
    const std::string sample = folder / "sample.lzh";
    // The archive and both save files go to the archiver between double quotes on one command
    // line. A nonzero result stops the bench with an exception before any link is made.
    const std::string line =
        "a -n -+ -x1 \"" + sample + "\" \"" + folder / "saves/first.sav" + "\" \"" + folder / "saves/second.sav" + "\"";
    if (Unlha(nullptr, line.c_str(), nullptr, 0) != 0)
        throw std::runtime_error("cannot make the sample archive");
    for (int game = 0; game < Games; ++game) {
        const std::string title = "Game " + std::to_string(game);
        std::filesystem::create_hard_link(sample, folder / ("backup/" + title + ".lzh"));
        const std::string history = historyFolder(folder / "backup/", title);
        std::filesystem::create_directories(history);
        for (int generation = 0; generation < Generations; ++generation)
            std::filesystem::create_hard_link(sample, history + historyStamp(1700000000 + 3600 * generation) + ".lzh");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    test::TempProgramFolder folder;
    test::ScriptedMessageBoxes boxes;
    folder.makeFolder("DataFile");
    makeBackupFolder(folder);
    std::printf("%d games x %d generations (%d archives), machine shared with other developers' builds\n", Games,
        Generations, Games * (Generations + 1));

    const std::string backupFolder = folder / "backup/";
    const std::unique_ptr<Archiver> archiver = linkedArchiver();
    // This restore callback does nothing and returns an empty result, so the window can be opened
    // without touching any archive.
    const auto noRestore = [](const HistoryEntry&, QWidget*) { return OperationResult{}; };
    print("history window opened (one game)", measure([&] {
        THistoryForm window(nullptr, *archiver, backupFolder, "Game 250", noRestore);
        window.show();
        QApplication::processEvents();
    }));

    // Computes the status text for every game without the list widget, so its cost can be told
    // apart from the painting and event handling measured next.
    print("status text alone for 500 lines", measure([&] {
        for (int game = 0; game < Games; ++game)
            backupStatus(summarizeArchive(backupFolder, "Game " + std::to_string(game)));
    }));

    TForm1 main;
    main.BackupFolder = backupFolder;
    // The list is cleared and refilled with the 500 titles. Each title is also written into
    // main.Games at the same index, so row i shows Games[i].
    test::control<QListWidget>(main, "ListBox1")->clear();
    for (int game = 0; game < Games; ++game) {
        main.Games[static_cast<std::size_t>(game)].Title = "Game " + std::to_string(game);
        appendLine(*test::control<QListWidget>(main, "ListBox1"), main.Games[static_cast<std::size_t>(game)].Title);
    }
    main.show();
    print("status line through 500 lines (all of them)", measure([&] {
        for (int row = 0; row < Games; ++row) {
            // processEvents after each row change lets the status line's update run inside the
            // timed loop.
            test::control<QListWidget>(main, "ListBox1")->setCurrentRow(row);
            QApplication::processEvents();
        }
    }));
    return 0;
}
