#pragma once
#include <cstddef>
#include <string>

namespace unlha {

// Temporary files that SIGINT, SIGTERM or SIGHUP must not leave behind: a
// scheduler stopping a backup, or Ctrl-C during an extraction, would otherwise
// leave hidden half-written files beside the user's archives and saves. The
// first file entered sets up the removal for those of the signals the process
// has left at their default action; the signal then ends the process as
// before. Safe to call from any thread.

// Enters `path`; the ticket is for forgetRemovalOnSignal().
std::size_t removeOnSignal(const std::string& path);
// The file is gone, or in place under its final name.
void forgetRemovalOnSignal(std::size_t ticket);

}  // namespace unlha
