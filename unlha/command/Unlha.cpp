/*
 * Runs one archiver command line for either kind of host. Unlha() serves a C host: it copies the
 * log text into the caller's buffer and returns the result code. runCommandLine() serves a C++
 * host: it returns the outcome and the log text together. Both go through run(), which reports a
 * null line as BadCommandLine and catches every exception, turning it into InternalError.
 */
#include "unlha/command/Unlha.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "unlha/command/CommandLine.h"
#include "unlha/command/ResultCode.h"
#include "unlha/command/Run.h"

namespace {

constexpr std::uint16_t Version = 200;

void run(const char* commandLine, unlha::Log& log, const unlha::ProgressSink& progress)
{
    if (!commandLine) {
        log.fail({unlha::FailureKind::BadCommandLine}, "no command line");
        log.outcome().code = unlha::result::BadCommandLine;
        return;
    }
    try {
        unlha::runCommand(unlha::splitCommandLine(commandLine), log, progress);
    } catch (...) {  // out of memory while splitting: nothing may escape into the host
        log.outcome().code = unlha::result::InternalError;
    }
}

}  // namespace

namespace unlha {

CommandRun runCommandLine(const std::string& commandLine, const ProgressSink& progress)
{
    Log log;
    run(commandLine.c_str(), log, progress);
    return {std::move(log.outcome()), log.text()};
}

}  // namespace unlha

std::uint16_t UnlhaGetVersion()
{
    return Version;
}

int Unlha(void*, const char* commandLine, char* output, std::uint32_t size)
{
    unlha::Log log;
    run(commandLine, log, unlha::registeredProgressSink());
    const int code = log.outcome().code;
    if (output && size > 0) {
        // size is at least 1 here, so size - 1 cannot wrap and always leaves room for the zero.
        // For example, with size 1 only '\0' is written, and with size 10 at most 9 bytes of text
        // are written.
        const std::size_t n = std::min<std::size_t>(log.text().size(), size - 1);
        std::memcpy(output, log.text().data(), n);
        output[n] = '\0';
    }
    return code;
}
