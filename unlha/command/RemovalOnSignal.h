#pragma once
#include <signal.h>

#include <cstddef>
#include <string>

namespace unlha {

// Temporary files that SIGINT, SIGTERM or SIGHUP must not leave behind: a
// scheduler stopping a backup, or Ctrl-C during an extraction, would otherwise
// leave hidden half-written files beside the user's archives and saves.
// prepareRemovalOnSignal() (or the first file entered) sets up the removal
// for those of the signals the process has left at their default action; the
// signal then ends the process as before. Safe to call from any thread.

// Sets up the removal before the first temporary file exists, and has
// SIGXFSZ ignored when it is at its default action, so that a write past the
// file size limit fails with EFBIG and takes the ordinary error path instead
// of killing the process beside a half-written file. Also lifts the limit
// on open files to its hard maximum: files without a name stay open until
// they are put in place. Idempotent.
void prepareRemovalOnSignal();

// Holds SIGINT, SIGTERM and SIGHUP back in the calling thread while it lives.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t previous_;
};

// Enters `path`; the ticket is for forgetRemovalOnSignal().
std::size_t removeOnSignal(const std::string& path);
// The file is gone, or in place under its final name.
void forgetRemovalOnSignal(std::size_t ticket);

}  // namespace unlha
