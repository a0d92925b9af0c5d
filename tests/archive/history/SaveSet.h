#pragma once
#include "TempFolder.h"

#include "archive/Archiver.h"
#include "archive/CommandLine.h"
#include "unlha/command/Unlha.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A program folder in a temporary folder: a game's saves in save/, its
// definition in DataFile/, archives in backup/. The archives are written by
// the real archiver with the program's own command lines.
class SaveSet : public TempFolder {
public:
    explicit SaveSet(std::string title = "Sample Quest") : title_(std::move(title))
    {
        std::filesystem::create_directories(path() + "save");
        std::filesystem::create_directories(path() + "backup");
        std::filesystem::create_directories(path() + "DataFile");
    }

    const std::string& title() const { return title_; }
    std::string saveFolder() const { return path() + "save/"; }
    std::string backupFolder() const { return path() + "backup/"; }
    std::string definitionFolder() const { return path() + "DataFile"; }
    std::string archive() const { return backupFolder() + title_ + ".lzh"; }

    // A definition of the game with the given file lines; its check file
    // need not exist.
    void define(const std::vector<std::string>& fileLines, const std::string& name = "game.txt",
        const std::string& folder = "") const
    {
        std::string text = "GSP-DATA\n" + title_ + "\n" + (folder.empty() ? path() + "save" : folder) + "\ncheck.dat\n";
        for (const std::string& line : fileLines)
            text += line + "\n";
        write("DataFile/" + name, text + "#EOF\n");
    }

    // A save file with a fixed modification time.
    void save(const std::string& name, const std::string& contents, std::time_t mtime = 1700000000) const
    {
        write("save/" + name, contents);
        setTime("save/" + name, mtime);
    }

    void setTime(const std::string& relative, std::time_t mtime) const
    {
        const timespec times[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, (path() + relative).c_str(), times, 0);
    }

    // The file arguments of the game's save files, as the definition gives them.
    std::string fileArgs(const std::vector<std::string>& names) const
    {
        std::string args;
        for (const std::string& name : names)
            args += "\"" + saveFolder() + name + "\" ";
        return args;
    }

    int backUp(const std::vector<std::string>& names, const std::string& command = "a") const
    {
        return backUpTelling(names, command).code;
    }

    // The same backup, with what the archiver says it did.
    unlha::Outcome backUpTelling(const std::vector<std::string>& names, const std::string& command = "a") const
    {
        return unlha::runCommandLine(vesk::backupCommandLine(command, "-n", backupFolder(), title_, fileArgs(names)))
            .outcome;
    }

    // The linked archiver, as the program hands it to its operations.
    static vesk::Archiver& archiver()
    {
        static const std::unique_ptr<vesk::Archiver> linked = vesk::linkedArchiver();
        return *linked;
    }

    static int run(const std::string& commandLine) { return unlha::runCommandLine(commandLine).outcome.code; }

    static int restore(const std::string& archivePath) { return run("x -+ -u0 -n \"" + archivePath + "\""); }

    // The names in a folder, in name order.
    static std::vector<std::string> namesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string title_;
};
