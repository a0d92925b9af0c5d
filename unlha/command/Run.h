#pragma once
#include <string>
#include <vector>

#include "unlha/command/Log.h"
#include "unlha/command/Unlha.h"

namespace unlha {

// Parses the words of a command line (splitCommandLine's, or a program's
// argv) and runs the command, reporting progress to `progress`. Returns its
// result code, which is also the code of the log's outcome; every failure is
// in the outcome and written to the log.
int runCommand(const std::vector<std::string>& words, Log& log, const ProgressSink& progress);

}  // namespace unlha
