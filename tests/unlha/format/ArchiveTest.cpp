/*
 * Writes files to a TempFolder, packs them with ArchiveWriter at a chosen method and header level,
 * and reads them back through readAll, which pairs each header from next() with the bytes
 * extract() delivers to a MemorySink. The tests compare paths, modes, times, methods and contents
 * with the inputs. They also check that jlha fixtures read back, that copyRaw reproduces an
 * archive byte for byte, and that damaged data, a second extract or a missing archive raise the
 * library's error types. Each writer is finished before its archive is opened for reading.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/unlha/support/FileContents.h"
#include "tests/unlha/support/TempFolder.h"
#include "unlha/Error.h"
#include "unlha/format/Archive.h"
#include "unlha/io/Memory.h"

namespace {

using unlha::ArchiveReader;
using unlha::ArchiveWriter;
using unlha::Member;
using unlha::Method;
using unlha::WriteOptions;

// Holds a copy of the member's header next to its decoded bytes, so both can be checked after the
// reader has moved on.
struct Entry {
    Member member;
    std::vector<std::uint8_t> data;
};

// Extracts every member in archive order, always calling extract for the member next() just
// returned. The Member is copied into the Entry, so the result does not depend on the reader
// staying alive.
std::vector<Entry> readAll(const std::string& archive)
{
    ArchiveReader reader(archive);
    std::vector<Entry> entries;
    // next() yields null after the last member, which ends the loop.
    while (const Member* m = reader.next()) {
        unlha::MemorySink sink;
        reader.extract(sink);
        entries.push_back({*m, sink.bytes});
    }
    return entries;
}

TEST(Archive, WritesAndReadsEveryMethodAndLevel)
{
    TempFolder tmp;
    // Covers the edge sizes: empty, one byte, long compressible text, incompressible noise and a
    // run of zeros. With the folder first, entries[1] is empty, entries[3] is words and entries[4]
    // is noise.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"empty", {}},
        {"one", {'x'}},
        {"words", wordyBytes(200000, 1)},
        {"noise", randomBytes(70000, 2)},
        {"zeros", std::vector<std::uint8_t>(65536, 0)},
    };
    for (const auto& [name, data] : files)
        writeBytes(tmp / name, data);
    // Gives one file its own mode, so the member's mode can be checked below as 0100600, which is
    // the regular-file bits joined with 0600.
    chmod((tmp / "words").c_str(), 0600);

    // Four methods at header levels 0, 1 and 2 make twelve archives, each overwriting a.lzh.
    for (Method method : {Method::Lh0, Method::Lh5, Method::Lh6, Method::Lh7}) {
        for (int level : {0, 1, 2}) {
            SCOPED_TRACE(std::string(unlha::methodId(method)) + " level " + std::to_string(level));
            std::string archive = tmp / "a.lzh";
            ArchiveWriter writer(archive, WriteOptions{method, level});
            // The folder is added first, so entries[0] is the folder and file i is found at i + 1.
            writer.addDirectory("saves/", 1600000000, 0755);
            for (const auto& [name, data] : files)
                writer.addFile("saves/" + name, tmp / name, fileContents(tmp / name));
            writer.finish();

            std::vector<Entry> entries = readAll(archive);
            // One entry per file plus the folder: 5 + 1 = 6.
            ASSERT_EQ(entries.size(), files.size() + 1);
            EXPECT_EQ(entries[0].member.path, "saves/");
            EXPECT_TRUE(entries[0].member.isDirectory());
            EXPECT_EQ(entries[0].member.mtime, 1600000000);
            // 040755 is the folder type bits joined with the 0755 given to addDirectory.
            EXPECT_EQ(entries[0].member.unixMode, 040755);
            for (std::size_t i = 0; i < files.size(); ++i) {
                const Entry& e = entries[i + 1];
                EXPECT_EQ(e.member.path, "saves/" + files[i].first);
                EXPECT_EQ(e.data, files[i].second) << e.member.path;
                EXPECT_EQ(e.member.headerLevel, level);
            }
            // Empty and incompressible members are stored; the rest use the method.
            EXPECT_EQ(entries[1].member.methodId, "-lh0-");
            // An empty member's CRC is 0, the same value crc16 gives for no bytes.
            EXPECT_EQ(entries[1].member.crc, 0);
            EXPECT_EQ(entries[4].member.methodId, "-lh0-");
            EXPECT_EQ(entries[3].member.methodId, unlha::methodId(method));
            if (method != Method::Lh0) {
                // With a packing method, the 200000 bytes of text must shrink below 66666 bytes.
                EXPECT_LT(entries[3].member.packedSize, 200000u / 3);
            }
            EXPECT_EQ(entries[3].member.unixMode, 0100600);
            struct stat st { };
            stat((tmp / "words").c_str(), &st);
            // The member's time must be the source file's modification time, read back here with
            // stat.
            EXPECT_EQ(entries[3].member.mtime, st.st_mtime);
        }
    }
}

// Gives the names f0, f1, ... for the i-th file.
std::string numbered(std::size_t i)
{
    std::string name(1, 'f');
    name += std::to_string(i);
    return name;
}

TEST(Archive, RoundTripsRandomDataOfManySizes)
{
    TempFolder tmp;
    // The sizes sit on and beside powers of two, ranging from 1 to 1,300,000 bytes.
    std::vector<std::size_t> sizes = {1, 2, 3, 7, 8, 9, 255, 256, 257, 4095, 4096, 8191, 8192, 8193, 32767, 32768,
        32769, 65535, 65536, 65537, 100000, 300001, 1'300'000};  // past the decoder's 1 MiB output chunk
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Half noise, half repeated text, so that both stored and packed members occur.
        auto data = i % 2 ? randomBytes(sizes[i], static_cast<std::uint32_t>(i))
                          : wordyBytes(sizes[i], static_cast<std::uint32_t>(i));
        writeBytes(tmp / numbered(i), data);
    }
    // Only the packing methods are used, all at header level 2, and every archive overwrites
    // r.lzh.
    for (Method method : {Method::Lh5, Method::Lh6, Method::Lh7}) {
        std::string archive = tmp / "r.lzh";
        ArchiveWriter writer(archive, WriteOptions{method, 2});
        for (std::size_t i = 0; i < sizes.size(); ++i)
            writer.addFile(numbered(i), tmp / numbered(i), fileContents(tmp / numbered(i)));
        writer.finish();
        std::vector<Entry> entries = readAll(archive);
        ASSERT_EQ(entries.size(), sizes.size());
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Compares with the file on disk, because the generated data went out of scope in the
            // first loop.
            EXPECT_EQ(entries[i].data, readBytes(tmp / numbered(i))) << sizes[i];
        }
    }
}

// Small files are packed ahead, several at a time, and written in turn: the
// members still come out in the order they were added, between folders and
// long files, whether packed or stored.
TEST(Archive, MembersKeepTheirOrderWhileSmallFilesArePackedAhead)
{
    TempFolder tmp;
    std::vector<std::string> order;
    auto file = [&](const std::string& name, std::vector<std::uint8_t> data) {
        writeBytes(tmp / name, data);
        order.push_back(name);
    };
    // f0, f3 and f6 are 2000 bytes of noise; the others are text of 3000 + 500·i bytes, for
    // example 3500 for f1 and 7000 for f8.
    for (std::uint32_t i = 0; i < 9; ++i)
        file(numbered(i), i % 3 ? wordyBytes(3000 + 500 * i, i) : randomBytes(2000, i));
    // The folder appears in the order list by name only; no file is written for it.
    order.push_back("d/");
    file("long", wordyBytes(1'500'000, 20));
    file("after", wordyBytes(40000, 21));

    std::string archive = tmp / "o.lzh";
    // Default options; the check below expects them to pack text with -lh7-.
    ArchiveWriter writer(archive, WriteOptions{});
    for (const std::string& name : order) {
        if (name == "d/")
            writer.addDirectory(name, 0, 0755);
        else
            writer.addFile(name, tmp / name, fileContents(tmp / name));
    }
    writer.finish();

    std::vector<Entry> entries = readAll(archive);
    ASSERT_EQ(entries.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(entries[i].member.path, order[i]);
        if (order[i] != "d/") {
            EXPECT_EQ(entries[i].data, readBytes(tmp / order[i])) << order[i];
        }
    }
    // f0 is noise and is stored, while f1 is text and is packed with the default method.
    EXPECT_EQ(entries[0].member.methodId, "-lh0-");
    EXPECT_EQ(entries[1].member.methodId, "-lh7-");
}

TEST(Archive, ReadsJlhaArchivesOfEveryLevelAndMethod)
{
    const std::string root = std::string(UNLHA_FIXTURES) + "/jlha/";
    for (int level : {0, 1, 2}) {
        for (int method : {5, 6, 7}) {
            // Names such as lv1_lh6.lzh, one fixture for each level and method pair.
            std::string name = "lv" + std::to_string(level) + "_lh" + std::to_string(method) + ".lzh";
            SCOPED_TRACE(name);
            std::vector<Entry> entries = readAll(root + name);
            // Each fixture holds five members, with save/ and save/slot1/ at indexes 0 and 2;
            // entries[3] is a file packed with the fixture's method.
            ASSERT_EQ(entries.size(), 5u);
            EXPECT_EQ(entries[0].member.path, "save/");
            EXPECT_EQ(entries[2].member.path, "save/slot1/");
            for (const Entry& e : entries) {
                if (e.member.isDirectory())
                    continue;
                // The expected bytes of each file lie beside the fixtures, under the member's own
                // path.
                EXPECT_EQ(e.data, readBytes(root + e.member.path)) << e.member.path;
            }
            EXPECT_EQ(entries[3].member.methodId, "-lh" + std::to_string(method) + "-");
        }
    }
}

TEST(Archive, DamagedDataIsACrcError)
{
    TempFolder tmp;
    writeBytes(tmp / "words", wordyBytes(50000, 5));
    for (Method method : {Method::Lh0, Method::Lh7}) {
        std::string archive = tmp / "c.lzh";
        {
            // The writer lives inside braces, so it is gone before the archive is read and
            // rewritten.
            ArchiveWriter writer(archive, WriteOptions{method, 2});
            writer.addFile("words", tmp / "words", fileContents(tmp / "words"));
            writer.finish();
        }
        auto bytes = readBytes(archive);
        // Alter a byte in the middle of the data: the stream may still decode
        // (and the stored copy is complete), but to different bytes.
        bytes[bytes.size() / 2] ^= 0x01;
        writeBytes(archive, bytes);
        ArchiveReader reader(archive);
        // For lh7 any Error will do, because the flipped bit may break decoding itself or only
        // fail the CRC.
        ASSERT_TRUE(reader.next());
        unlha::NullSink sink;
        EXPECT_THROW(reader.extract(sink), unlha::Error);
        // Stored data always "decodes", so only the CRC can notice the change, and the error must
        // be the narrower CrcError.
        if (method == Method::Lh0) {
            // A fresh reader is used, because the first one has already tried to extract this
            // member.
            ArchiveReader again(archive);
            again.next();
            EXPECT_THROW(again.extract(sink), unlha::CrcError);
        }
    }
}

TEST(Archive, CopyRawKeepsMembersByteForByte)
{
    TempFolder tmp;
    const std::string source = std::string(UNLHA_FIXTURES) + "/jlha/lv1_lh5.lzh";
    std::string copy = tmp / "copy.lzh";
    {
        // Both objects live in a block so they are closed before the files are compared.
        ArchiveReader reader(source);
        ArchiveWriter writer(copy, WriteOptions{});
        while (reader.next())
            writer.copyRaw(reader);
        writer.finish();
    }
    EXPECT_EQ(readBytes(copy), readBytes(source));
}

TEST(Archive, NextSkipsMembersNotExtractedAndReportsProgress)
{
    TempFolder tmp;
    // a is over 1 MB, so its progress comes in several steps; b is a single byte.
    writeBytes(tmp / "a", wordyBytes(1'200'000, 1));
    writeBytes(tmp / "b", {'b'});
    std::string archive = tmp / "s.lzh";
    ArchiveWriter writer(archive, WriteOptions{});
    std::uint64_t lastDone = 0, lastTotal = 0;
    writer.addFile("a", tmp / "a", fileContents(tmp / "a"),
        [&](std::uint64_t done, std::uint64_t total) { lastDone = done, lastTotal = total; });
    writer.addFile("b", tmp / "b", fileContents(tmp / "b"));
    writer.finish();
    EXPECT_EQ(lastDone, 1'200'000u);
    EXPECT_EQ(lastTotal, 1'200'000u);

    ArchiveReader reader(archive);
    // a is passed over without being extracted, and next() must still land on b's header.
    ASSERT_TRUE(reader.next());
    const Member* b = reader.next();
    ASSERT_TRUE(b);
    unlha::MemorySink sink;
    reader.extract(sink);
    EXPECT_EQ(sink.bytes, std::vector<std::uint8_t>{'b'});
    EXPECT_FALSE(reader.next());

    ArchiveReader again(archive);
    again.next();
    std::vector<std::uint64_t> steps;
    unlha::NullSink null;
    // The progress callback gets a running byte count: it must be called more than once and end at
    // the full size.
    again.extract(null, [&](std::uint64_t done) { steps.push_back(done); });
    ASSERT_GT(steps.size(), 1u);
    EXPECT_EQ(steps.back(), 1'200'000u);
    EXPECT_THROW(again.extract(null), unlha::Error);  // already extracted
}

TEST(Archive, MissingArchiveIsAnIoError)
{
    TempFolder tmp;
    // The reader is pointed at a name that was never written, which must raise IoError.
    ArchiveWriter writer(tmp / "x.lzh", WriteOptions{});
    EXPECT_THROW(ArchiveReader(tmp / "absent.lzh"), unlha::IoError);
}

}  // namespace
