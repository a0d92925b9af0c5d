/*
 * Reads a definition folder once and groups its well-formed definitions by exact title.
 * definitionFiles lists the visible regular "*.txt" files in sorted path order. On its first call,
 * titled fills the map using CheckFileRule::Ignored, so uninstalled games count too, and answers
 * every later call from that map. Definitions sharing a title keep the sorted path order.
 */
#include "catalogue/DefinitionScan.h"

#include "catalogue/GameDefinition.h"
#include "platform/FileList.h"
#include "platform/Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <exception>

namespace vesk {

namespace {

std::vector<std::string> definitionFiles(const std::string& folder)
{
    std::vector<std::string> paths;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return paths;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Any name starting with a dot is skipped, which covers "." and ".." along with hidden
        // files.
        if (name.starts_with(".") || !matchesMask(name, "*.txt"))
            continue;
        const std::string path = folder + std::string(PathSeparator) + name;
        struct stat info { };
        // stat follows links, so a link to a regular file counts, while a folder named like
        // "*.txt" does not.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            paths.push_back(path);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace

std::vector<GameEntry> definitionsTitled(const std::string& definitionFolder, const std::string& title)
{
    return DefinitionScan(definitionFolder).titled(title);
}

DefinitionScan::DefinitionScan(std::string definitionFolder) : folder_(std::move(definitionFolder)) { }

const std::vector<GameEntry>& DefinitionScan::titled(const std::string& title)
{
    if (!byTitle_) {
        byTitle_.emplace();
        PlaceholderExpander placeholders;
        for (const std::string& path : definitionFiles(folder_)) {
            GameEntry entry;
            try {
                if (readGameDefinition(path, entry, placeholders, CheckFileRule::Ignored))
                    (*byTitle_)[entry.Title].push_back(std::move(entry));
            } catch (const std::exception&) {
                // A definition that is cut short or unreadable describes no game.
            }
        }
    }
    // An unknown title gets a reference to one empty static vector, so the result never dangles; a
    // found list lives as long as this scan.
    static const std::vector<GameEntry> None;
    const auto found = byTitle_->find(title);
    return found == byTitle_->end() ? None : found->second;
}

}  // namespace vesk
