#include "archive/HistoryName.h"

#include "platform/Path.h"

#include <sys/stat.h>

#include <cctype>

namespace vesk {

namespace {

constexpr std::string_view HistoryFolderName = "history";
constexpr std::string_view StampPattern = "0000-00-00 00.00.00";

// The last component of a folder path and the folder above it, trailing
// separators ignored.
std::pair<std::string_view, std::string_view> lastComponent(std::string_view path)
{
    while (path.size() > 1 && path.back() == PathSeparatorChar)
        path.remove_suffix(1);
    const std::size_t cut = path.find_last_of(PathSeparatorChar);
    if (cut == std::string_view::npos)
        return {path, {}};
    return {path.substr(cut + 1), path.substr(0, cut)};
}

bool exists(const std::string& path)
{
    struct stat info { };
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string historyFolder(const std::string& backupFolder, const std::string& title)
{
    return backupFolder + std::string(HistoryFolderName) + std::string(PathSeparator) + title +
        std::string(PathSeparator);
}

std::string historyStamp(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H.%M.%S", &local);
    return text;
}

bool isHistoryName(std::string_view name)
{
    if (name.size() < StampPattern.size())
        return false;
    for (std::size_t i = 0; i < StampPattern.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(name[i])) != 0;
        if (StampPattern[i] == '0' ? !digit : name[i] != StampPattern[i])
            return false;
    }
    return true;
}

std::string titleOfArchive(const std::string& backupFolder, const std::string& archiveName)
{
    if (!isHistoryName(archiveName))
        return archiveName;
    const auto [title, above] = lastComponent(backupFolder);
    if (title.empty() || lastComponent(above).first != HistoryFolderName)
        return archiveName;
    return std::string(title);
}

std::string historyFolderOfArchive(const std::string& backupFolder, const std::string& archiveName)
{
    const std::string title = titleOfArchive(backupFolder, archiveName);
    return title == archiveName ? historyFolder(backupFolder, title) : backupFolder;
}

std::string unusedHistoryPath(const std::string& folder, const std::string& base)
{
    std::string path = folder + base + ".lzh";
    for (int n = 2; exists(path); ++n)
        path = folder + base + " (" + std::to_string(n) + ").lzh";
    return path;
}

}  // namespace vesk
