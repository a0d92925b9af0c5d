#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "unlha/format/Archive.h"
#include "unlha/io/Memory.h"

// PMarc's methods read through the archive reader: our small fixtures, and
// the archives PMarc wrote when the folder of foreign archives is at hand.
namespace {

namespace fs = std::filesystem;

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(PmarcArchive, FixturesReadAsLhasaReadsThem)
{
    const std::string dir = std::string(UNLHA_FIXTURES) + "/pmarc/";
    const std::vector<std::pair<std::string, std::map<std::string, std::string>>> cases = {
        {"pm0.lzh", {{"stored.txt", "PMarc stored this.\n"}}},
        {"pm1.lzh", {{"runs.txt", "!\"#!\"\"#!#"}}},
        {"pm2.lzh", {{"literals.txt", "12312312   3"}, {"tables.txt", std::string(8192, ' ') + "!"}}},
    };
    for (const auto& [name, members] : cases) {
        SCOPED_TRACE(name);
        unlha::ArchiveReader reader(dir + name);
        std::map<std::string, std::string> got;
        while (const unlha::Member* m = reader.next()) {
            unlha::MemorySink sink;
            reader.extract(sink);
            got[m->path] = text(sink.bytes);
        }
        EXPECT_EQ(got, members);
    }
}

// One member as NAME-hdr.txt gives it: "field: value" lines, members
// separated by "--".
using Facts = std::map<std::string, std::string>;

std::vector<Facts> readFacts(const fs::path& file)
{
    std::vector<Facts> members(1);
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line == "--") {
            members.emplace_back();
        } else if (auto colon = line.find(": "); colon != std::string::npos) {
            members.back()[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    if (members.back().empty())
        members.pop_back();
    return members;
}

class CountingSink : public unlha::ByteSink {
public:
    void write(const std::uint8_t*, std::size_t n) override { count += n; }
    std::uint64_t count = 0;
};

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Each member's header facts as the reference reader reports them, and its
// data decoded to the full size with the CRC verified. Only the members are
// read: how an archive ends is the header reader's concern.
TEST(PmarcArchive, ArchivesOfPmarcItself)
{
    const fs::path root = UNLHA_FOREIGN_LZH;
    if (!fs::is_directory(root / "archives"))
        GTEST_SKIP() << "no foreign archives at " << root;
    const std::vector<std::string> archives = {"pmarc124/mtcd.pma", "pmarc124/pm0.pma", "pmarc124/pm1.pma",
        "pmarc124/pm1_long.pma", "pmarc2/comment.pma", "pmarc2/long.pma", "pmarc2/pm0.pma", "pmarc2/pm2.pma",
        "generated/pm1/pm1.pma"};
    for (const std::string& name : archives) {
        SCOPED_TRACE(name);
        const std::vector<Facts> facts = readFacts(root / "output" / (name + "-hdr.txt"));
        ASSERT_FALSE(facts.empty());
        unlha::ArchiveReader reader((root / "archives" / name).string());
        for (const Facts& want : facts) {
            const unlha::Member* m = reader.next();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(lower(m->path), lower(want.at("filename")));
            EXPECT_EQ(m->methodId, want.at("compress_method"));
            EXPECT_EQ(m->packedSize, std::stoull(want.at("compressed_length")));
            EXPECT_EQ(m->crc, std::stoul(want.at("crc"), nullptr, 16));
            CountingSink sink;
            EXPECT_NO_THROW(reader.extract(sink)) << m->path;
            EXPECT_EQ(sink.count, std::stoull(want.at("length")));
        }
    }
}

}  // namespace
