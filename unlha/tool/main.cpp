// unlha: the archiver's command lines from a shell. The words arrive already
// split by the shell and go through the same grammar as Unlha()'s, with one
// addition for people: after x, an existing folder named right after the
// archive is the destination even without its trailing "/".
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "unlha/command/CommandError.h"
#include "unlha/command/CommandLine.h"
#include "unlha/command/Journal.h"
#include "unlha/command/Log.h"
#include "unlha/command/ResultCode.h"
#include "unlha/command/Run.h"
#include "unlha/command/Unlha.h"

namespace {

const char Usage[] = "usage: unlha <command> [switches] <archive>[.lzh] [destination] [files...]\n"
                     "       unlha --journal DIR [<command> ...]\n"
                     "       unlha --help | --version\n"
                     "commands:\n"
                     "  a  add files and folders (replaces members of the same path)\n"
                     "  u  like a, but only files newer than their members\n"
                     "  x  extract with paths (absolute members to their absolute paths), or\n"
                     "     below the destination: an existing folder, or a name ending in /\n"
                     "  l  list members\n"
                     "  t  test every member's CRC\n"
                     "switches:\n"
                     "  -x1       store full (absolute) paths\n"
                     "  -n        no progress display (shown only on a terminal)\n"
                     "  -o5 -o6 -o7 -z   method lh5, lh6, lh7 (default), or store\n"
                     "  -h0 -h1 -h2      header level (default 2)\n"
                     "  -+ -u0    accepted, no effect\n"
                     "--journal DIR  first finish what a killed extraction left in DIR (its renames\n"
                     "               done, or its hidden files removed), then journal x's renames there\n"
                     "The exit status is the result code (0 on success).\n"
                     "Manual: man " UNLHA_MANUAL "\n";

std::string versionText()
{
    const unsigned version = UnlhaGetVersion();
    char text[32];
    std::snprintf(text, sizeof text, "%u.%02u", version / 100, version % 100);
    return text;
}

void showProgress(const std::string& member, std::uint64_t done, std::uint64_t total)
{
    std::fprintf(stderr, "\r%s %llu/%llu", member.c_str(), static_cast<unsigned long long>(done),
        static_cast<unsigned long long>(total));
    if (done >= total)
        std::fputc('\n', stderr);
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "x ARCHIVE FOLDER ..." with an existing folder and no trailing "/": the
// folder becomes the destination. The library's grammar stays as the
// program's command lines need it; a member whose name is also a folder here
// is still reached with an explicit destination ("x ARCHIVE ./ NAME").
void takeFolderAsDestination(std::vector<std::string>& words)
{
    try {
        const unlha::Command command = unlha::parseCommand(words);
        if (command.verb != unlha::Verb::Extract || command.destination || command.files.empty())
            return;
        std::string& word = words[words.size() - command.files.size()];
        if (isFolder(word))
            word += '/';
    } catch (const unlha::CommandError&) {
        // A bad command line is reported by the run itself.
    }
}

// Errors and warnings go to standard error, the listing and the rest of the
// log to standard output.
void printLog(const std::string& text)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const bool problem = line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0;
        if (problem)
            std::fprintf(stderr, "unlha: %s\n", line.c_str());
        else
            std::printf("%s\n", line.c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::fputs(Usage, stderr);
        return unlha::result::BadCommandLine;
    }
    if (arguments[0] == "--help") {
        std::printf("unlha %s - LZH archiver\n%s", versionText().c_str(), Usage);
        return unlha::result::Ok;
    }
    if (arguments[0] == "--version") {
        std::printf("unlha %s\n", versionText().c_str());
        return unlha::result::Ok;
    }

    std::vector<std::string> words = arguments;
    if (words[0] == "--journal") {
        if (words.size() < 2) {
            std::fputs(Usage, stderr);
            return unlha::result::BadCommandLine;
        }
        const unlha::Recovery recovery = unlha::finishJournals(words[1]);
        for (const std::string& failure : recovery.failures)
            std::fprintf(stderr, "unlha: error: %s\n", failure.c_str());
        if (recovery.rolledForward + recovery.rolledBack > 0)
            std::printf("finished interrupted extractions: %d completed, %d undone\n", recovery.rolledForward,
                recovery.rolledBack);
        unlha::setJournalFolder(words[1]);
        words.erase(words.begin(), words.begin() + 2);
        if (words.empty())
            return recovery.failures.empty() ? unlha::result::Ok : unlha::result::ExtractFailed;
    }

    // Progress rewrites one line in place: only a terminal shows it as meant.
    if (::isatty(STDERR_FILENO))
        unlha::setProgressSink(showProgress);
    takeFolderAsDestination(words);
    unlha::Log log;
    const int code = unlha::runCommand(words, log, unlha::registeredProgressSink());
    std::fflush(stderr);
    printLog(log.text());
    if (code == unlha::result::BadCommandLine)
        std::fputs("Try 'unlha --help' for its usage.\n", stderr);
    return code;
}
