#pragma once
#include "unlha/command/Members.h"
#include "unlha/command/Outcome.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vesk {

// Reports from a running command: the member being processed and the bytes
// done of that member's total.
using MemberProgress = std::function<void(const std::string& member, std::uint64_t done, std::uint64_t total)>;

// The archiver the program drives: a version query, one call per command
// line, and the members of an archive. Operations are handed one; the
// program's is the linked unlha library, tests hand in a fake.
class Archiver {
public:
    virtual ~Archiver() = default;
    virtual std::uint16_t version() = 0;
    // Runs one command line; `progress`, when set, hears of each member while
    // the command runs (a command with -n reports nothing).
    virtual unlha::Outcome run(const std::string& commandLine, const MemberProgress& progress) = 0;
    // The members of the archive a restore command would read for
    // `archivePath`, from their headers; a failure as that command reports it.
    virtual unlha::Listing members(const std::string& archivePath) = 0;
};

// The linked unlha library.
std::unique_ptr<Archiver> linkedArchiver();

// The bytes the members of an archive hold when unpacked; 0 when the
// archive cannot be listed.
std::uint64_t unpackedBytes(Archiver& archiver, const std::string& archivePath);

}  // namespace vesk
