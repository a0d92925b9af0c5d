#pragma once
#include <string>

#include "unlha/command/Outcome.h"
#include "unlha/command/PrintableText.h"

namespace unlha {

// What a command leaves for its caller: the facts of its outcome, and the
// text, one line per event, written from them. Lines carry member names,
// which an archive can fill with terminal controls, so every line is made
// printable on its way in.
class Log {
public:
    void info(const std::string& line) { text_ += printable(line) + "\n"; }
    void warning(const std::string& line) { text_ += "warning: " + printable(line) + "\n"; }
    // A line that adds to a failure already recorded.
    void error(const std::string& line) { text_ += "error: " + printable(line) + "\n"; }
    // A failure: its facts, and its line.
    void fail(Failure failure, const std::string& line)
    {
        outcome_.failures.push_back(std::move(failure));
        error(line);
    }
    const std::string& text() const { return text_; }
    Outcome& outcome() { return outcome_; }

private:
    std::string text_;
    Outcome outcome_;
};

}  // namespace unlha
