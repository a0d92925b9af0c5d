// Start-up with a large definition folder, and the window with many listed
// games. Builds a program folder in the temporary folder, starts the main
// window there offscreen (start-up reads every definition, the game list and
// the archive list), and times what a user waits for. Prints one line per
// measurement: the fastest and the median wall time of the runs, and the
// processor time of the median run, in milliseconds.
//
// Usage: bench_definitions [--files N] [--installed M] [--listed L] [--runs R]
#include "app/DefinitionReportOption.h"
#include "app/DefinitionReportWindow.h"
#include "app/MainWindow.h"
#include "platform/Application.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QListWidget>
#include <QTabBar>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vesk;

namespace {

struct Options {
    int files = 20000;
    int installed = 300;
    int listed = 2000;
    int runs = 5;
};

void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// `files` definitions named so that the `installed` ones come last in name
// order; their folder lines use placeholders as shared definitions do.
void makeDefinitions(const fs::path& program, const fs::path& home, int files, int installed)
{
    fs::remove_all(program / "DataFile");
    fs::create_directories(program / "DataFile");
    char name[64];
    for (int i = 0; i < files; ++i) {
        const bool isInstalled = i >= files - installed;
        std::snprintf(name, sizeof name, "%s-%05d", isInstalled ? "z-installed" : "a-absent", i);
        const std::string folder = std::string(i % 2 ? "~/.local/share/" : "$XDG_DATA_HOME/") + name;
        writeFile(program / "DataFile" / (std::string(name) + ".txt"),
            "GSP-DATA\n; a shared definition\n" + std::string(name) + "\n" + folder +
                "\nsystem.dat\nsystem.dat\nslot1.sav\nslot2.sav\n#EOF\n");
        if (isInstalled)
            writeFile(home / ".local/share" / name / "system.dat", "x");
    }
}

// Wall time and the process's processor time (user and system), in
// milliseconds. On a shared machine the wall time waits for other work; the
// processor time is what this program spent.
struct Time {
    double wall;
    double processor;
};

double processorMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

Time timeOf(const std::function<void()>& work)
{
    const double processor = processorMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        processorMilliseconds() - processor};
}

void report(const std::string& what, std::vector<Time> times)
{
    std::sort(times.begin(), times.end(), [](const Time& a, const Time& b) { return a.wall < b.wall; });
    const Time& median = times[times.size() / 2];
    std::printf("%-50s wall fastest %7.1f median %7.1f ms; processor (median run) %7.1f ms\n", what.c_str(),
        times.front().wall, median.wall, median.processor);
    std::fflush(stdout);
}

std::vector<Time> timed(int runs, const std::function<void()>& work)
{
    std::vector<Time> times;
    for (int run = 0; run < runs; ++run)
        times.push_back(timeOf(work));
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--files")
            options.files = value;
        else if (option == "--installed")
            options.installed = value;
        else if (option == "--listed")
            options.listed = value;
        else if (option == "--runs")
            options.runs = std::max(1, value);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const fs::path root = fs::temp_directory_path() / ("vesk-bench-definitions-" + std::to_string(getpid()));
    const fs::path program = root / "program";
    const fs::path home = root / "home";
    fs::create_directories(program / "backup");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    overrideProgramFolder(program.string() + "/");

    QApplication toolkit(argc, argv);
    setUpJapaneseToolkit();
    application().setTitle("Vesk ver1.00");
    application().setMessageBoxHandler(writeMessageBoxToStandardError);

    std::printf("definitions: %d files, %d installed (last in name order); %d runs each\n", options.files,
        options.installed, options.runs);
    makeDefinitions(program, home, options.files, options.installed);
    int shown = 0;
    report("start-up (window made, every definition read)", timed(options.runs, [&] {
        TForm1 window;
        shown = window.findChild<QListWidget*>("ListBox1")->count();
    }));
    if (shown != options.installed) {
        std::fprintf(stderr, "listed %d games, expected %d\n", shown, options.installed);
        return 1;
    }
    {
        TForm1 window;
        report("definition report window (every file listed)", timed(options.runs, [&] {
            DefinitionReportWindow reportWindow(&window, examineDefinitionFolder);
            reportWindow.show();
            QApplication::processEvents();
        }));
    }

    std::printf("window: %d listed games\n", options.listed);
    makeDefinitions(program, home, options.listed, options.listed);
    TForm1 window;
    window.show();
    QApplication::processEvents();
    // The window keeps its controls to itself; they go by their designed names.
    QListWidget* list = window.findChild<QListWidget*>("ListBox1");
    QTabBar* tabs = window.findChild<QTabBar*>("TabControl1");
    report("refresh (F4)", timed(options.runs, [&] {
        window.K2Click(&window);
        QApplication::processEvents();
    }));
    report("select every line and paint", timed(options.runs, [&] {
        list->selectAll();
        list->viewport()->repaint();
        list->clearSelection();
    }));
    report("scroll to the last line and paint", timed(options.runs, [&] {
        list->scrollToBottom();
        list->viewport()->repaint();
        list->scrollToTop();
        list->viewport()->repaint();
    }));
    report("switch tabs there and back", timed(options.runs, [&] {
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        tabs->setCurrentIndex(0);
        QApplication::processEvents();
    }));

    fs::remove_all(root);
    return 0;
}
