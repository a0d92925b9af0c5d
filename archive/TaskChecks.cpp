/*
 * Three refusal checks that run before an archiver command. Each returns the Japanese reason text
 * for the notice, or nothing when the task may go on. The path check and the title check share the
 * same two messages, so the definition report words a refused title exactly as a backup would.
 */
#include "archive/TaskChecks.h"

#include "unlha/command/CommandLine.h"

namespace vesk {

namespace {

const char* const QuoteInName = "名前に使えない文字（\"）があります";
const char* const SlashInName = "名前に使えない文字（/）があります";

}  // namespace

std::optional<std::string> refuseUnsafeArchivePath(const ArchiveTask& task)
{
    // The quote is looked for in the whole path but the slash only in the name, since the path's
    // own folders are separated by slashes.
    if (task.archivePath.find('"') != std::string::npos)
        return QuoteInName;
    if (task.name.find('/') != std::string::npos)
        return SlashInName;
    return std::nullopt;
}

std::optional<std::string> refuseTitle(const std::string& title)
{
    if (title.find('"') != std::string::npos)
        return QuoteInName;
    if (title.find('/') != std::string::npos)
        return SlashInName;
    return std::nullopt;
}

std::optional<std::string> refuseNonPackingCommand(const ArchiveTask& task)
{
    // The command word as the archiver reads it.
    const std::vector<std::string> words = unlha::splitCommandLine(task.commandLine);
    // An empty command line gives an empty command word. It matches none of the four accepted
    // words, so it is refused with empty parentheses.
    const std::string command = words.empty() ? std::string() : words.front();
    if (command == "a" || command == "A" || command == "u" || command == "U")
        return std::nullopt;
    return "圧縮コマンドではありません（" + command + "）";
}

}  // namespace vesk
