/*
 * Builds the archiver's command strings by plain concatenation, with each path wrapped in double
 * quotes.
 */
#include "archive/CommandLine.h"

namespace vesk {

std::string fileArgs(const GameEntry& game)
{
    std::string args;
    // Each argument keeps a trailing blank, so the backup line built from these ends with a space.
    for (const std::string& path : savePaths(game))
        args += "\"" + path + "\" ";
    return args;
}

std::string backupCommandLine(const std::string& archiveCommand, const std::string& dialogSwitch,
    const std::string& backupFolder, const std::string& title, const std::string& fileArgs)
{
    // For example, command a, switch -n, folder /b/ and title T give: a -n -+ -x1 "/b/T" followed
    // by the file arguments. The archive name has no extension here.
    return archiveCommand + " " + dialogSwitch + " -+ -x1 \"" + backupFolder + title + "\" " + fileArgs;
}

std::string restoreCommandLine(
    const std::string& dialogSwitch, const std::string& backupFolder, const std::string& archiveName)
{
    // The extension is always written as .lzh just before the closing quote, and
    // restoreCommandLineFor relies on that position when it swaps in the file's own spelling.
    return "x -+ -u0 " + dialogSwitch + " \"" + backupFolder + archiveName + ".lzh\"";
}

}  // namespace vesk
