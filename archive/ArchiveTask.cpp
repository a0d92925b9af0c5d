#include "archive/ArchiveTask.h"

#include "archive/Archiver.h"
#include "archive/CommandLine.h"
#include "unlha/command/CommandLine.h"

#include <fnmatch.h>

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

// What the archiver will read for one file argument: the file, everything
// below a folder, or the names of its folder that a wildcard matches.
std::uint64_t bytesNamed(const std::string& name)
{
    const fs::path path(name);
    const std::string last = path.filename().string();
    if (last.find_first_of("*?") == std::string::npos || fs::exists(path))
        return bytesBelow(path);
    std::uint64_t total = 0;
    std::error_code error;
    for (fs::directory_iterator it(path.parent_path(), error), end; !error && it != end; it.increment(error))
        if (fnmatch(last.c_str(), it->path().filename().c_str(), FNM_CASEFOLD) == 0)
            total += bytesBelow(it->path());
    return total;
}

}  // namespace

ArchiveTask backupTask(const ArchiveSettings& settings, const std::string& title, const std::string& fileArgs)
{
    return {title, settings.backupFolder + title + ".lzh",
        backupCommandLine(settings.archiveCommand, settings.dialogSwitch, settings.backupFolder, title, fileArgs),
        [fileArgs] {
            std::uint64_t total = 0;
            for (const std::string& name : unlha::splitCommandLine(fileArgs))
                total += bytesNamed(name);
            return total;
        }};
}

ArchiveTask restoreTask(const ArchiveSettings& settings, const ArchiveFile& archive)
{
    const std::string archivePath = settings.backupFolder + archive.fileName;
    return {archive.name, archivePath, restoreCommandLineFor(settings, archive),
        [archivePath] { return archiver().unpackedBytes(archivePath); }};
}

}  // namespace vesk
