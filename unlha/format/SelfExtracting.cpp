#include "unlha/format/SelfExtracting.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "unlha/Error.h"
#include "unlha/format/Header.h"
#include "unlha/format/HeaderLevels.h"

namespace unlha {

namespace {

constexpr std::uint8_t MaxLevel = 3;
constexpr std::string_view AmigaSelfExtractor = "LhASFX V1.2,";

// The header at `at`, when one reads there whole with its data in the file.
// Leaves the file just past the header; returns where its data ends.
std::optional<std::uint64_t> memberAt(InputFile& file, std::uint64_t at)
{
    file.seek(at);
    try {
        const std::optional<StoredHeader> header = readHeader(file);
        if (!header)
            return std::nullopt;
        const std::uint64_t dataStart = file.position();
        if (header->member.packedSize > file.size() - dataStart)
            return std::nullopt;
        return dataStart + header->member.packedSize;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

bool archiveAt(InputFile& file, std::uint64_t at)
{
    const std::optional<std::uint64_t> end = memberAt(file, at);
    if (!end || *end >= file.size())
        return false;
    file.seek(*end);
    std::uint8_t next = 0;
    return (file.read(&next, 1) == 1 && next == 0) || memberAt(file, *end);
}

}  // namespace

bool looksLikeHeader(const std::uint8_t* at)
{
    return at[headers::MethodAt] == '-' && (at[headers::MethodAt + 1] == 'l' || at[headers::MethodAt + 1] == 'p') &&
        at[headers::MethodAt + headers::MethodLength - 1] == '-' && at[headers::LevelAt] <= MaxLevel;
}

std::optional<std::uint64_t> findEmbeddedArchive(InputFile& file, std::uint64_t limit)
{
    std::vector<std::uint8_t> prefix(static_cast<std::size_t>(std::min(limit, file.size())));
    file.seek(0);
    std::size_t have = 0;
    while (have < prefix.size()) {
        const std::size_t got = file.read(prefix.data() + have, prefix.size() - have);
        if (got == 0)
            break;
        have += got;
    }
    // Amiga's LhASFX carries a small archive of its own inside the program,
    // after its name: the archive wanted is the next one, when there is one.
    const std::string_view text(reinterpret_cast<const char*>(prefix.data()), have);
    const std::size_t amiga = text.find(AmigaSelfExtractor);
    std::optional<std::uint64_t> programs;
    for (std::size_t at = 1; at + headers::CommonSize <= have; ++at) {
        if (!looksLikeHeader(prefix.data() + at) || !archiveAt(file, at))
            continue;
        if (amiga == std::string_view::npos || at < amiga || programs)
            return at;
        programs = at;
    }
    return programs;
}

}  // namespace unlha
