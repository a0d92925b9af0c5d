#pragma once
#include "unlha/command/Outcome.h"

#include <string>

namespace vesk {

// One short Japanese sentence that says why an archiver command failed:
// what went wrong, the file, folder, archive or member it went wrong with,
// and the system's reason or the kind of damage where there is one.
std::string failureReason(const unlha::Failure& failure);

// The reason for a failed command: its first failure's, or, when the archiver
// named none, one from the result code.
std::string failureReason(const unlha::Outcome& outcome);

// What a backup that succeeded still tells the player about a save that may
// have been stored torn, in one Japanese sentence.
std::string saveWarning(const unlha::SaveWarning& warning);

// The system's reason for an error number, in Japanese.
std::string systemReason(int error);

}  // namespace vesk
