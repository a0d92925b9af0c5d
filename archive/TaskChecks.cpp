#include "archive/TaskChecks.h"

#include "unlha/command/CommandLine.h"

namespace vesk {

std::optional<std::string> refuseUnsafeArchivePath(const ArchiveTask& task)
{
    if (task.archivePath.find('"') != std::string::npos)
        return "名前に使えない文字（\"）があります";
    if (task.name.find('/') != std::string::npos)
        return "名前に使えない文字（/）があります";
    return std::nullopt;
}

std::optional<std::string> refuseNonPackingCommand(const ArchiveTask& task)
{
    // The command word as the archiver reads it.
    const std::vector<std::string> words = unlha::splitCommandLine(task.commandLine);
    const std::string command = words.empty() ? std::string() : words.front();
    if (command == "a" || command == "A" || command == "u" || command == "U")
        return std::nullopt;
    return "圧縮コマンドではありません（" + command + "）";
}

}  // namespace vesk
