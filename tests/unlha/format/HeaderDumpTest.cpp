// Golden header dumps: every fixture archive (tests/unlha/fixtures/*/*.lzh)
// is read header by header and written out as text: where each member starts,
// the level, method, sizes, CRC, OS id and time field, the path the reader
// makes of it, and every extended record with its body. The text must equal
// the checked-in <name>.hdr.txt beside the archive, so that any change in
// what the header readers see shows up as a diff of those files.
//
// The extended records are listed from the header's bytes by this test's own
// walk of the chain, not by the library's, so a record the library skips or
// misreads still shows.
//
// After a deliberate change, regenerate the files and review their diff:
//   UNLHA_UPDATE_GOLDEN=1 build/tests/unlha/format/unlha_format_tests --gtest_filter='HeaderDump.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "unlha/Error.h"
#include "unlha/format/Header.h"
#include "unlha/io/Memory.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts the bytes read, so that each header's offset is known.
class CountingSource : public unlha::ByteSource {
public:
    explicit CountingSource(unlha::ByteSource& in) : in_(in) { }
    std::size_t read(std::uint8_t* buffer, std::size_t n) override
    {
        std::size_t got = in_.read(buffer, n);
        offset += got;
        return got;
    }
    std::uint64_t offset = 0;

private:
    unlha::ByteSource& in_;
};

std::string hex(std::uint64_t v, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(v));
    return text;
}

// Printable ASCII as it is, every other byte as \xNN.
std::string quoted(const std::uint8_t* p, std::size_t n)
{
    std::string s = "\"";
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7F && p[i] != '"' && p[i] != '\\') {
            s += static_cast<char>(p[i]);
        } else {
            char e[8];
            std::snprintf(e, sizeof e, "\\x%02X", p[i]);
            s += e;
        }
    }
    return s + "\"";
}

std::string hexBytes(const std::uint8_t* p, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        char e[4];
        std::snprintf(e, sizeof e, "%s%02x", i ? " " : "", p[i]);
        s += e;
    }
    return s;
}

std::string quoted(const std::string& s)
{
    return quoted(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

unsigned le(const std::vector<std::uint8_t>& b, std::size_t at, int width)
{
    unsigned v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | b.at(at + static_cast<std::size_t>(i));
    return v;
}

// The base time field: MS-DOS local time at levels 0 and 1, Unix UTC above.
// Both are decoded without the machine's time zone.
std::string timeField(unsigned raw, int level)
{
    char text[64];
    if (level < 2) {
        std::snprintf(text, sizeof text, "%s (MS-DOS %04u-%02u-%02u %02u:%02u:%02u)", hex(raw, 8).c_str(),
            1980 + (raw >> 25), (raw >> 21) & 15, (raw >> 16) & 31, (raw >> 11) & 31, (raw >> 5) & 63, (raw & 31) * 2);
    } else {
        std::time_t t = raw;
        std::tm tm{};
        gmtime_r(&t, &tm);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
        std::snprintf(text, sizeof text, "%s (Unix %s UTC)", hex(raw, 8).c_str(), date);
    }
    return text;
}

// Where the first extended record's size field is, and how wide the size
// fields are, at each level; nothing for level 0, which has no records.
struct Chain {
    std::size_t firstSizeAt;
    int width;
};
std::optional<Chain> chainOf(const std::vector<std::uint8_t>& b, int level)
{
    switch (level) {
        case 1: return Chain{b.at(0), 2};
        case 2: return Chain{24, 2};
        case 3: return Chain{28, 4};
        default: return std::nullopt;
    }
}

void dumpRecords(std::ostream& out, const std::vector<std::uint8_t>& b, int level)
{
    std::optional<Chain> chain = chainOf(b, level);
    if (!chain)
        return;
    std::size_t at = chain->firstSizeAt + static_cast<std::size_t>(chain->width);
    unsigned size = le(b, chain->firstSizeAt, chain->width);
    while (size != 0) {
        const std::size_t bodySize = size - 1 - static_cast<std::size_t>(chain->width);
        const std::uint8_t type = b.at(at);
        // Names, folders and comments as text, every other body as bytes.
        const bool text = type == 0x01 || type == 0x02 || type == 0x3F;
        const std::uint8_t* body = bodySize ? &b.at(at + 1) : nullptr;
        out << "  extended " << hex(type, 2) << ", " << size
            << " bytes: " << (text ? quoted(body, bodySize) : "[" + hexBytes(body, bodySize) + "]") << "\n";
        at += size;
        size = le(b, at - static_cast<std::size_t>(chain->width), chain->width);
    }
}

std::string dumpArchive(const fs::path& path)
{
    const std::vector<std::uint8_t> bytes = readFile(path);
    unlha::MemorySource memory(bytes);
    CountingSource in(memory);
    std::ostringstream out;
    out << "# " << path.parent_path().filename().string() << "/" << path.filename().string() << ", " << bytes.size()
        << " bytes\n";
    try {
        for (;;) {
            const std::uint64_t start = in.offset;
            std::optional<unlha::StoredHeader> header = unlha::readHeader(in);
            if (!header) {
                out << "end at " << start << "\n";
                break;
            }
            const unlha::Member& m = header->member;
            const std::vector<std::uint8_t>& b = header->bytes;
            out << "member at " << start << ", header " << b.size() << " bytes\n";
            out << "  level " << int(m.headerLevel) << ", method " << m.methodId << ", os " << hex(m.os, 2) << "\n";
            out << "  packed " << m.packedSize << ", original " << m.originalSize << ", crc " << hex(m.crc, 4) << "\n";
            out << "  time " << timeField(le(b, 15, 4), m.headerLevel) << "\n";
            if (m.headerLevel < 2)
                out << "  base name " << quoted(&b.at(22), b.at(21)) << "\n";
            if (m.headerLevel == 0 && b.size() > 24u + b.at(21)) {
                const std::size_t area = 24u + b.at(21);
                out << "  extension area [" << hexBytes(&b.at(area), b.size() - area) << "]\n";
            }
            dumpRecords(out, b, m.headerLevel);
            out << "  path " << quoted(m.path);
            if (m.unixMode)
                out << ", mode " << std::oct << *m.unixMode << std::dec;
            if (!m.comment.empty())
                out << ", comment " << quoted(m.comment);
            out << "\n";
            std::vector<std::uint8_t> skip(static_cast<std::size_t>(m.packedSize));
            if (in.read(skip.data(), skip.size()) != skip.size()) {
                out << "data ends early\n";
                break;
            }
        }
    } catch (const unlha::Error& e) {
        out << "error: " << e.what() << "\n";
    }
    return out.str();
}

TEST(HeaderDump, EveryFixtureMatchesItsGoldenText)
{
    const bool update = std::getenv("UNLHA_UPDATE_GOLDEN") != nullptr;
    std::vector<fs::path> archives;
    for (const auto& entry : fs::recursive_directory_iterator(UNLHA_FIXTURES)) {
        if (entry.path().extension() == ".lzh")
            archives.push_back(entry.path());
    }
    std::sort(archives.begin(), archives.end());
    ASSERT_FALSE(archives.empty());
    for (const fs::path& archive : archives) {
        fs::path golden = archive;
        golden.replace_extension(".hdr.txt");
        const std::string dump = dumpArchive(archive);
        if (update) {
            std::ofstream(golden, std::ios::binary) << dump;
            continue;
        }
        ASSERT_TRUE(fs::exists(golden)) << golden << " is missing; see this test's header comment";
        EXPECT_EQ(dump, readText(golden)) << "headers of " << archive << " differ from " << golden;
    }
}

}  // namespace
