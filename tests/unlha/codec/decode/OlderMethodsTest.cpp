// The methods this archiver reads but does not write: archives a peer made,
// streams laid out here bit by bit for what those archives do not show,
// damaged streams, and the archives other archivers wrote over the years
// when that folder is at hand.
#include "tests/unlha/codec/decode/Bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unlha/support/TempFolder.h"
#include "unlha/Error.h"
#include "unlha/codec/Decoder.h"
#include "unlha/format/Archive.h"
#include "unlha/io/Memory.h"

namespace {

namespace fs = std::filesystem;
using unlha::Method;
using Bytes = std::vector<std::uint8_t>;

const fs::path Fixtures = fs::path(UNLHA_FIXTURES) / "methods";

Bytes decode(Method method, const Bytes& packed, std::uint64_t originalSize)
{
    unlha::MemorySource in(packed);
    unlha::MemorySink out;
    unlha::decode(method, in, packed.size(), out, originalSize);
    return out.bytes;
}

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

struct Extracted {
    unlha::Member member;
    Bytes bytes;
};

// Every member of an archive, extracted (the reader checks each CRC).
std::vector<Extracted> extractAll(const fs::path& archive)
{
    std::vector<Extracted> all;
    unlha::ArchiveReader reader(archive.string());
    while (const unlha::Member* m = reader.next()) {
        unlha::MemorySink sink;
        reader.extract(sink);
        all.push_back({*m, std::move(sink.bytes)});
    }
    return all;
}

using unlha::test::Bits;

TEST(OlderMethods, PeerArchivesExtractByteForByte)
{
    const Bytes words = readBytes((Fixtures / "words.txt").string());
    const Bytes skewed = readBytes((Fixtures / "skewed.bin").string());
    const Bytes wordsHead(words.begin(), words.begin() + 3000);
    const struct {
        const char* archive;
        const char* method;
        std::vector<Bytes> members;
    } cases[] = {
        {"lh1.lzh", "-lh1-", {words, skewed}},
        {"lh2.lzh", "-lh2-", {words, skewed}},
        {"lh3.lzh", "-lh3-", {words}},
        {"lh4.lzh", "-lh4-", {words}},
        {"lzs.lzh", "-lzs-", {words}},
        {"lz4.lzh", "-lz4-", {wordsHead}},
        {"lz5.lzh", "-lz5-", {words}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::vector<Extracted> all = extractAll(Fixtures / c.archive);
        ASSERT_EQ(all.size(), c.members.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i].member.methodId, c.method);
            EXPECT_TRUE(all[i].bytes == c.members[i]) << all[i].member.path;
        }
    }
}

// -lzs-: the ring starts as spaces and the first byte goes 17 bytes before
// its end (slot 2031); a match names a slot and copies value + 2 bytes.
TEST(OlderMethods, LzsCopiesFromRingSlotsIncludingTheSpacesBeforeTheData)
{
    Bits b;
    b.put(1, 1).put('a', 8);              // slot 2031
    b.put(0, 1).put(2031, 11).put(1, 4);  // 3 bytes from slot 2031: runs over its own output
    b.put(0, 1).put(0, 11).put(0, 4);     // 2 bytes of the spaces at the ring's start
    b.put(1, 1).put('b', 8);
    EXPECT_EQ(decode(Method::Lzs, b.bytes(), 7), bytesOf("aaaa  b"));
}

// -lz5-: the ring starts with a fixed pattern that real archives copy from;
// the first byte goes 18 bytes before its end (slot 4078).
TEST(OlderMethods, Lz5CopiesFromTheInitialRing)
{
    auto match = [](int slot, int length) {
        return Bytes{
            static_cast<std::uint8_t>(slot & 0xFF), static_cast<std::uint8_t>(((slot >> 8) << 4) | (length - 3))};
    };
    Bytes stream{0x20};  // five matches, then a literal
    for (const Bytes& m : {
             match(13 * 'A', 5),          // each value 13 times over
             match(3328 + 'a', 3),        // the values rising
             match(3584 + 255 - 'z', 3),  // the values falling
             match(3968, 3),              // the 110 spaces
             match(4092, 3),              // the last 18 bytes (zeros), not yet overwritten
         })
        stream.insert(stream.end(), m.begin(), m.end());
    stream.push_back('q');
    Bytes expected = bytesOf("AAAAAabczyx   ");
    expected.insert(expected.end(), {0, 0, 0, 'q'});
    EXPECT_EQ(decode(Method::Lz5, stream, expected.size()), expected);
}

// -lh3-: the single-symbol forms of both tables, the escape symbol's 8 more
// bits, the fixed position code, and a match reaching into the spaces the
// window starts with.
TEST(OlderMethods, Lh3SingleSymbolTablesAndTheWindowOfSpaces)
{
    auto singleCode = [](Bits& b, int symbol) {
        for (int i = 0; i < 3; ++i)
            b.put(1, 1).put(0, 4);  // lengths 1, 1, 1: a single symbol follows
        b.put(static_cast<std::uint32_t>(symbol), 9);
    };
    Bits b;
    b.put(2, 16);
    singleCode(b, 'x');
    b.put(0, 1);  // the fixed position code; no match uses it
    b.put(1, 16);
    singleCode(b, 285);
    b.put(1, 1).put(1, 4).put(1, 4).put(1, 4).put(0, 7);  // single upper position 0
    b.put(2, 8);                                          // length 285 + 2 - 253 = 34
    b.put(9, 6);                                          // distance 10
    const std::string history = "        xx";
    std::string expected = "xx";
    for (int i = 0; i < 34; ++i)
        expected += history[static_cast<std::size_t>(i) % history.size()];
    EXPECT_EQ(decode(Method::Lh3, b.bytes(), expected.size()), bytesOf(expected));
}

// A damaged or cut stream of any method throws FormatError or makes exactly
// the member's size, and never more; a stream cut in half cannot make it.
TEST(OlderMethods, DamagedStreamsFailCleanly)
{
    const struct {
        const char* archive;
        Method method;
    } cases[] = {
        {"lh1.lzh", Method::Lh1},
        {"lh2.lzh", Method::Lh2},
        {"lh3.lzh", Method::Lh3},
        {"lh4.lzh", Method::Lh4},
        {"lzs.lzh", Method::Lzs},
        {"lz5.lzh", Method::Lz5},
    };
    auto endsCleanly = [](Method method, const Bytes& packed, std::uint64_t size) {
        unlha::MemorySource in(packed);
        unlha::MemorySink out;
        try {
            unlha::decode(method, in, packed.size(), out, size);
        } catch (const unlha::FormatError&) {
            EXPECT_LE(out.bytes.size(), size);
            return false;
        }
        EXPECT_EQ(out.bytes.size(), size);
        return true;
    };
    std::mt19937 random(26);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        // The first member's stream, after its level-2 header.
        const Bytes archive = readBytes((Fixtures / c.archive).string());
        const std::size_t header = archive[0] | archive[1] << 8;
        auto field = [&](std::size_t at) {
            return std::uint32_t{archive[at]} | archive[at + 1] << 8 | archive[at + 2] << 16 |
                static_cast<std::uint32_t>(archive[at + 3]) << 24;
        };
        const Bytes stream(archive.begin() + static_cast<std::ptrdiff_t>(header),
            archive.begin() + static_cast<std::ptrdiff_t>(header + field(7)));
        const std::uint64_t size = field(11);
        ASSERT_TRUE(endsCleanly(c.method, stream, size));

        for (std::size_t cut = 0; cut <= stream.size() / 2; cut += stream.size() / 16 + 1)
            EXPECT_FALSE(
                endsCleanly(c.method, Bytes(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut)), size));
        for (std::size_t at = 0; at < stream.size(); at += stream.size() / 97 + 1) {
            for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
                Bytes damaged = stream;
                damaged[at] ^= mask;
                endsCleanly(c.method, damaged, size);
            }
        }
        for (std::size_t length : {1, 7, 100, 5000}) {
            Bytes noise(length);
            for (std::uint8_t& byte : noise)
                byte = static_cast<std::uint8_t>(random());
            endsCleanly(c.method, noise, size);
        }
    }
}

// The archives other archivers wrote, and what an independent reader
// reported for each: every member of a method read here decodes with its
// CRC, and matches the reported size and CRC.
struct Facts {
    std::string method;
    std::uint64_t length = 0;
    unsigned crc = 0;
};

// DOS archivers' names are upper case; the reader that reported the facts
// wrote them in lower case.
std::string lowerCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::multimap<std::string, Facts> reportedFacts(const fs::path& file)
{
    std::multimap<std::string, Facts> facts;
    std::ifstream in(file);
    std::string line;
    std::string name;
    Facts f;
    while (std::getline(in, line)) {
        const auto colon = line.find(": ");
        const std::string key = line.substr(0, colon);
        const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
        if (key == "filename")
            name = lowerCase(value);
        else if (key == "compress_method")
            f.method = value;
        else if (key == "length")
            f.length = std::stoull(value);
        else if (key == "crc")
            f.crc = static_cast<unsigned>(std::stoul(value, nullptr, 16));
        else if (line == "--")
            facts.emplace(name, f);
    }
    return facts;
}

TEST(OlderMethods, ArchivesOtherArchiversWroteDecode)
{
    const fs::path root(UNLHA_FOREIGN_LZH);
    if (!fs::is_directory(root / "archives"))
        GTEST_SKIP() << root << " is not here";
    const std::vector<std::string> readOnly = {"-lh1-", "-lh2-", "-lh3-", "-lh4-", "-lzs-", "-lz4-", "-lz5-"};
    std::map<std::string, int> decoded;
    for (const auto& entry : fs::recursive_directory_iterator(root / "archives")) {
        if (!entry.is_regular_file() || entry.path().filename() == "README" || entry.path().extension() == ".md")
            continue;
        const fs::path relative = fs::relative(entry.path(), root / "archives");
        const auto facts = reportedFacts(root / "output" / (relative.string() + "-hdr.txt"));
        // Only the members are judged here: how far the reader gets through
        // other archivers' headers is the header tests' matter.
        try {
            unlha::ArchiveReader reader(entry.path().string());
            while (const unlha::Member* m = reader.next()) {
                if (std::find(readOnly.begin(), readOnly.end(), m->methodId) == readOnly.end())
                    continue;
                SCOPED_TRACE(relative.string() + ": " + m->path);
                unlha::NullSink sink;
                EXPECT_NO_THROW(reader.extract(sink));
                ++decoded[m->methodId];
                const std::string name = lowerCase(fs::path(m->path).filename().string());
                bool reported = facts.empty();
                for (auto [it, end] = facts.equal_range(name); it != end; ++it) {
                    const Facts& f = it->second;
                    reported |= f.method == m->methodId && f.length == m->originalSize && f.crc == m->crc;
                }
                EXPECT_TRUE(reported) << "not as reported";
            }
        } catch (const unlha::FormatError&) {
        }
    }
    std::ostringstream counts;
    for (auto [method, n] : decoded)
        counts << method << " " << n << "  ";
    std::cout << "members decoded: " << counts.str() << "\n";
    for (const char* method : {"-lh1-", "-lzs-", "-lz4-", "-lz5-"})
        EXPECT_GT(decoded[method], 0) << method;
}

}  // namespace
