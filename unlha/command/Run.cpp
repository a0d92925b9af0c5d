/*
 * Turns command words into a result code. run parses the words, builds a Progress, and dispatches
 * on the verb. It also turns any exception into a logged failure and a code, and runCommand
 * records that code in the log's outcome.
 */
#include "unlha/command/Run.h"

#include <exception>

#include "unlha/command/CommandError.h"
#include "unlha/command/Operations.h"
#include "unlha/command/ResultCode.h"

namespace unlha {

namespace {

int run(const std::vector<std::string>& words, Log& log, const ProgressSink& sink)
{
    try {
        const Command command = parseCommand(words);
        const Progress progress(command.progress, sink);
        switch (command.verb) {
            case Verb::Add:
            case Verb::Update: return pack(command, log, progress);
            case Verb::Extract: return extract(command, log, progress);
            // Listing takes no progress.
            case Verb::List: return list(command, log);
            case Verb::Test: return test(command, log, progress);
        }
        // Reached only when the verb is none of the cases above.
        return result::InternalError;
    } catch (const CommandError& e) {
        log.fail(e.failure(), e.what());
        // A CommandError carries its own code. Any other std::exception, or anything else thrown,
        // maps to InternalError below.
        return e.code();
    } catch (const std::exception& e) {
        log.fail({FailureKind::Internal}, e.what());
        return result::InternalError;
    } catch (...) {
        log.fail({FailureKind::Internal}, "unexpected failure");
        return result::InternalError;
    }
}

}  // namespace

int runCommand(const std::vector<std::string>& words, Log& log, const ProgressSink& progress)
{
    log.outcome().code = run(words, log, progress);
    return log.outcome().code;
}

}  // namespace unlha
