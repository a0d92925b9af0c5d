#pragma once
#include <string>
#include <utility>

#include "unlha/Error.h"
#include "unlha/command/Outcome.h"

namespace unlha {

// A failure that ends a command, with the result code it ends with and its
// facts; the text is its log line.
class CommandError : public Error {
public:
    CommandError(int resultCode, Failure failure, const std::string& what)
        : Error(what), code_(resultCode), failure_(std::move(failure))
    {
    }
    int code() const { return code_; }
    const Failure& failure() const { return failure_; }

private:
    int code_;
    Failure failure_;
};

// Runs `work`; an archiver error of type `Caught` escaping it ends the command
// with `resultCode` and the facts of `failure` completed by the error's own,
// its text prefixed by `context`.
template <typename Caught = Error, typename Work>
decltype(auto) endingWith(int resultCode, const Failure& failure, const std::string& context, Work&& work)
{
    try {
        return work();
    } catch (const CommandError&) {
        throw;
    } catch (const Caught& e) {
        throw CommandError(resultCode, withCause(failure, e), context + ": " + e.what());
    }
}

}  // namespace unlha
