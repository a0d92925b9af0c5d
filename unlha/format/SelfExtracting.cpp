#include "unlha/format/SelfExtracting.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "unlha/Error.h"
#include "unlha/format/Header.h"
#include "unlha/format/HeaderLevels.h"
#include "unlha/io/Memory.h"

namespace unlha {

namespace {

constexpr std::uint8_t MaxLevel = 3;
constexpr std::string_view AmigaSelfExtractor = "LhASFX V1.2,";
// Read beyond the bytes searched, so that a header that begins there is read
// whole (a level-2 header is at most 64 KiB).
constexpr std::uint64_t HeaderReach = 1 << 16;
// Candidates whose data ends past the bytes read are checked in the file,
// each read a buffer's worth; a file made of nothing but such headers stops
// being searched after these.
constexpr int MostChecksInFile = 64;

// Where the data of the member whose header is at `at` (the next bytes of
// `in`) ends, when a header reads there whole with its data in the file.
std::optional<std::uint64_t> dataEnd(ByteSource& in, std::uint64_t at, std::uint64_t fileSize)
{
    try {
        const std::optional<StoredHeader> header = readHeader(in);
        if (!header)
            return std::nullopt;
        const std::uint64_t dataStart = at + header->bytes.size();
        if (dataStart > fileSize || header->member.packedSize > fileSize - dataStart)
            return std::nullopt;
        return dataStart + header->member.packedSize;
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

class Search {
public:
    Search(InputFile& file, std::uint64_t limit) : file_(file)
    {
        bytes_.resize(static_cast<std::size_t>(std::min(limit + HeaderReach, file.size())));
        file.seek(0);
        std::size_t have = 0;
        while (have < bytes_.size()) {
            const std::size_t got = file.read(bytes_.data() + have, bytes_.size() - have);
            if (got == 0)
                break;
            have += got;
        }
        bytes_.resize(have);
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // Whether an archive begins at `at`: a member, then the end marker or
    // another member.
    bool archiveAt(std::size_t at)
    {
        MemorySource here(bytes_.data() + at, bytes_.size() - at);
        const std::optional<std::uint64_t> end = dataEnd(here, at, file_.size());
        if (!end || *end >= file_.size())
            return false;
        if (*end < bytes_.size() && bytes_[static_cast<std::size_t>(*end)] == 0)
            return true;
        if (*end + HeaderReach <= bytes_.size() || bytes_.size() == file_.size()) {
            const auto next = static_cast<std::size_t>(*end);
            MemorySource there(bytes_.data() + next, bytes_.size() - next);
            return dataEnd(there, *end, file_.size()).has_value();
        }
        if (checksInFile_ == MostChecksInFile)
            return false;
        ++checksInFile_;
        file_.seek(*end);
        std::uint8_t first = 0;
        if (file_.read(&first, 1) == 1 && first == 0)
            return true;
        file_.seek(*end);
        return dataEnd(file_, *end, file_.size()).has_value();
    }

private:
    InputFile& file_;
    std::vector<std::uint8_t> bytes_;
    int checksInFile_ = 0;
};

}  // namespace

bool looksLikeHeader(const std::uint8_t* at)
{
    return at[headers::MethodAt] == '-' && (at[headers::MethodAt + 1] == 'l' || at[headers::MethodAt + 1] == 'p') &&
        at[headers::MethodAt + headers::MethodLength - 1] == '-' && at[headers::LevelAt] <= MaxLevel;
}

std::optional<std::uint64_t> findEmbeddedArchive(InputFile& file, std::uint64_t limit)
{
    Search search(file, limit);
    const std::vector<std::uint8_t>& bytes = search.bytes();
    const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(limit, bytes.size()));
    // Amiga's LhASFX carries a small archive of its own inside the program,
    // after its name: the archive wanted is the next one, when there is one.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), end);
    const std::size_t amiga = text.find(AmigaSelfExtractor);
    std::optional<std::uint64_t> programs;
    for (std::size_t at = 1; at < end && at + headers::CommonSize <= bytes.size(); ++at) {
        if (!looksLikeHeader(bytes.data() + at) || !search.archiveAt(at))
            continue;
        if (amiga == std::string_view::npos || at < amiga || programs)
            return at;
        programs = at;
    }
    return programs;
}

}  // namespace unlha
