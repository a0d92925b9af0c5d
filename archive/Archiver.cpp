#include "archive/Archiver.h"

#include "unlha/command/Unlha.h"

#include <charconv>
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

// The first number of the listing's last line: the total of the sizes.
std::uint64_t listedTotal(const std::string& listing)
{
    const std::size_t end = listing.find_last_not_of('\n');
    if (end == std::string::npos)
        return 0;
    const std::size_t lineBreak = listing.rfind('\n', end);
    const std::size_t start = lineBreak == std::string::npos ? 0 : lineBreak + 1;
    const std::string last = listing.substr(start, end + 1 - start);
    const std::size_t digits = last.find_first_not_of(' ');
    std::uint64_t total = 0;
    if (digits != std::string::npos)
        std::from_chars(last.data() + digits, last.data() + last.size(), total);
    return total;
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
        int code = 0;
        const std::string listing = runLogged("l -n \"" + archivePath + "\"", code);
        return code == 0 ? listedTotal(listing) : 0;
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
