#pragma once
#include <string>
#include <vector>

namespace vesk {

// One short Japanese sentence that says why an archiver command failed, from
// its result code and its log: what went wrong and, where the log names it,
// the file or member it went wrong with.
std::string failureReason(int resultCode, const std::string& log);

// What a backup that succeeded still tells the player, one Japanese
// sentence each, from the archiver's log: a save stored while it was being
// written, or stored empty or far smaller than before, may be a torn one.
std::vector<std::string> saveWarnings(const std::string& log);

// The system's text for an error ("Permission denied") in Japanese where it
// is one of the usual ones, else as it is.
std::string systemReason(const std::string& systemText);

}  // namespace vesk
