#include "archive/Archiver.h"

#include "archive/ArchiveMembers.h"
#include "unlha/command/Unlha.h"

#include <exception>
#include <vector>

namespace vesk {

namespace {

// Room for the log of a command over a few thousand save files; a longer log
// is cut at its end, and the failures are logged as they happen, near its
// start.
constexpr std::uint32_t LogBufferSize = 1 << 20;

std::string runLogged(const std::string& commandLine, int& code)
{
    std::vector<char> output(LogBufferSize, '\0');
    code = Unlha(nullptr, commandLine.c_str(), output.data(), LogBufferSize);
    return std::string(output.data());
}

class UnlhaLibrary : public Archiver {
public:
    std::uint16_t version() override { return UnlhaGetVersion(); }

    ArchiverOutcome run(const std::string& commandLine, const MemberProgress& progress) override
    {
        unlha::setProgressSink(progress);
        ArchiverOutcome outcome;
        outcome.log = runLogged(commandLine, outcome.code);
        unlha::setProgressSink({});
        return outcome;
    }

    std::uint64_t unpackedBytes(const std::string& archivePath) override
    {
        try {
            std::uint64_t total = 0;
            for (const unlha::Member& member : archiveMembers(archivePath))
                total += member.originalSize;
            return total;
        } catch (const std::exception&) {
            return 0;  // the restore itself reports what is wrong with the archive
        }
    }
};

Archiver*& installed()
{
    static Archiver* replacement = nullptr;
    return replacement;
}

}  // namespace

Archiver& archiver()
{
    static UnlhaLibrary library;
    return installed() ? *installed() : library;
}

void installArchiver(Archiver* replacement)
{
    installed() = replacement;
}

}  // namespace vesk
