#include "archive/ArchiveList.h"

#include "archive/HistoryName.h"

#include <algorithm>

namespace vesk {

namespace {

// The extension with its dot, as the mask "*.lzh" guarantees it.
constexpr std::size_t ExtensionLength = 4;

}  // namespace

std::vector<ArchiveFile> archiveList(const std::vector<std::string>& fileNames)
{
    std::vector<ArchiveFile> lines;
    for (const std::string& fileName : fileNames) {
        if (lines.size() == static_cast<std::size_t>(MaxArchives))
            break;
        std::string name = fileName.substr(0, fileName.size() - std::min(fileName.size(), ExtensionLength));
        // A sync tool's conflict copy is an older state of its game, found
        // in that game's history, not a game of its own.
        if (!syncConflictBase(name))
            lines.push_back({std::move(name), fileName});
    }
    return lines;
}

ArchiveFile archiveNamed(const std::string& name)
{
    return {name, name + ".lzh"};
}

}  // namespace vesk
