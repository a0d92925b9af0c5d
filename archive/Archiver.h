#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace vesk {

// What one archiver call left: its result code (0 on success, the codes of
// unlha/command/ResultCode.h otherwise) and its log text.
struct ArchiverOutcome {
    int code = 0;
    std::string log;
};

// Reports from a running command: the member being processed and the bytes
// done of that member's total.
using MemberProgress = std::function<void(const std::string& member, std::uint64_t done, std::uint64_t total)>;

// The archiver the program drives: a version query and one call per command
// line. The real one is the linked unlha library; tests install a fake.
class Archiver {
public:
    virtual ~Archiver() = default;
    virtual std::uint16_t version() = 0;
    // Runs one command line; `progress`, when set, hears of each member while
    // the command runs (a command with -n reports nothing).
    virtual ArchiverOutcome run(const std::string& commandLine, const MemberProgress& progress) = 0;
    // The bytes the members of an archive hold when unpacked; 0 when the
    // archive cannot be read or the archiver cannot tell.
    virtual std::uint64_t unpackedBytes(const std::string& /*archivePath*/) { return 0; }
};

// The archiver in use: the installed one, or else the unlha library.
Archiver& archiver();

// Makes archiver() answer `replacement` (not owned); nullptr returns to the
// unlha library.
void installArchiver(Archiver* replacement);

}  // namespace vesk
