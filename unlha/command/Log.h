#pragma once
#include <string>

#include "unlha/command/PrintableText.h"

namespace unlha {

// The text a command leaves for its caller: one line per event. Lines carry
// member names, which an archive can fill with terminal controls, so every
// line is made printable on its way in.
class Log {
public:
    void info(const std::string& line) { text_ += printable(line) + "\n"; }
    void warning(const std::string& line) { text_ += "warning: " + printable(line) + "\n"; }
    void error(const std::string& line) { text_ += "error: " + printable(line) + "\n"; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace unlha
