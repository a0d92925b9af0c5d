#include "archive/ArchiveTask.h"

#include "archive/Archiver.h"
#include "archive/CommandLine.h"
#include "unlha/command/FileArgument.h"

#include <filesystem>
#include <system_error>

namespace vesk {

namespace {

namespace fs = std::filesystem;

// The restore command for the archive's file as the folder spells it: the
// builder writes the extension as ".lzh", and a file that spells it in other
// letters gets its own four characters back in their place.
std::string restoreCommandLineFor(const ArchiveSettings& settings, const ArchiveFile& archive)
{
    std::string commandLine = restoreCommandLine(settings.dialogSwitch, settings.backupFolder, archive.name);
    const std::string extension = archive.fileName.substr(archive.name.size());
    const std::size_t closingQuote = commandLine.size() - 1;
    commandLine.replace(closingQuote - extension.size(), extension.size(), extension);
    return commandLine;
}

std::uint64_t bytesBelow(const fs::path& path)
{
    std::error_code error;
    if (fs::is_regular_file(path, error))
        return fs::file_size(path, error);
    std::uint64_t total = 0;
    if (fs::is_directory(path, error))
        for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error) && !it->is_symlink(error))
                total += it->file_size(error);
    return total;
}

}  // namespace

ArchiveTask backupTask(const ArchiveSettings& settings, const GameEntry& game)
{
    return {game.Title, settings.backupFolder + game.Title + ".lzh",
        backupCommandLine(
            settings.archiveCommand, settings.dialogSwitch, settings.backupFolder, game.Title, fileArgs(game)),
        [paths = savePaths(game)](Archiver&) {
            // What the archiver will read: each path it finds for a file
            // line, and everything below a folder.
            std::uint64_t total = 0;
            for (const std::string& path : paths)
                for (const std::string& found : unlha::FileArgument(path).paths())
                    total += bytesBelow(found);
            return total;
        }};
}

ArchiveTask restoreTask(const ArchiveSettings& settings, const ArchiveFile& archive)
{
    const std::string archivePath = settings.backupFolder + archive.fileName;
    return {archive.name, archivePath, restoreCommandLineFor(settings, archive),
        [archivePath](Archiver& archiver) { return unpackedBytes(archiver, archivePath); }};
}

}  // namespace vesk
