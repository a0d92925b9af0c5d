#pragma once
#include <string>

namespace vesk {

// One short Japanese sentence that says why an archiver command failed, from
// its result code and its log: what went wrong and, where the log names it,
// the file or member it went wrong with.
std::string failureReason(int resultCode, const std::string& log);

}  // namespace vesk
