/*
 * Adapts the linked unlha library to the Archiver interface, and sums an archive's unpacked bytes
 * from the member listing that interface returns.
 */
#include "archive/Archiver.h"

#include "unlha/command/Unlha.h"

namespace vesk {

namespace {

class UnlhaLibrary : public Archiver {
public:
    std::uint16_t version() override { return UnlhaGetVersion(); }

    unlha::Outcome run(const std::string& commandLine, const MemberProgress& progress) override
    {
        // Only the outcome part of the library's result is returned to the caller.
        return unlha::runCommandLine(commandLine, progress).outcome;
    }

    unlha::Listing members(const std::string& archivePath) override { return unlha::listMembers(archivePath); }
};

}  // namespace

std::unique_ptr<Archiver> linkedArchiver()
{
    return std::make_unique<UnlhaLibrary>();
}

std::uint64_t unpackedBytes(Archiver& archiver, const std::string& archivePath)
{
    std::uint64_t total = 0;
    // Adds the size each member header records; an empty member list leaves the total at 0.
    for (const unlha::ListedMember& member : archiver.members(archivePath).members)
        total += member.size;
    return total;
}

}  // namespace vesk
