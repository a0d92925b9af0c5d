/*
 * Checks that archives written by unlha::ArchiveWriter are extracted byte for byte by four
 * external archivers (lhasa, jlha, 7z, bsdtar). It also checks that those archivers strip a
 * leading slash and read the sub-second modification time, and that unlha::ArchiveReader reads
 * archives jlha writes. Each test builds its inputs under a TempFolder, runs a peer through
 * runPeer with the peer's output in a log, and compares what comes out with the inputs. A peer
 * that fails to run stops the test, with the start of its log in the message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PeerTool.h"
#include "tests/unlha/support/FileContents.h"
#include "tests/unlha/support/TempFolder.h"
#include "unlha/format/Archive.h"
#include "unlha/io/Memory.h"

namespace {

namespace fs = std::filesystem;
using unlha::Method;

// One input: the name it gets in the archive and its bytes, which are also written to a numbered
// source file.
struct SourceFile {
    std::string stored;  // path in the archive
    std::vector<std::uint8_t> data;
};

std::size_t windowOf(Method m)
{
    int bits = unlha::dictionaryBits(m);
    // A method with no window reports 0 bits and gets 65536. Otherwise the window is 2^bits: for
    // example, 13 bits gives 8192 bytes, so window.bin is exactly one window long.
    return bits == 0 ? 65536 : std::size_t{1} << bits;
}

std::vector<SourceFile> filesFor(Method method)
{
    // Covers empty and one-byte files, data of exactly one window, long runs, 9 MiB of a single
    // byte value, random bytes that barely compress, and names with spaces, a subfolder and
    // non-ASCII characters. Fixed seeds make every run pack the same bytes.
    return {
        {"empty", {}},
        {"one byte", {'1'}},
        {"window.bin", wordyBytes(windowOf(method), 11)},
        {"repetitive.bin", std::vector<std::uint8_t>(300000, 'r')},
        // Parts of nothing but one byte, down to the last: bsdtar once
        // refused this one's tiny final block.
        {"erased.sav", std::vector<std::uint8_t>(9u << 20, 0xFF)},
        {"noise.bin", randomBytes(70000, 12)},
        {"save data/slot 1.txt", wordyBytes(250000, 13)},
        {"セーブ/データ 一.txt", wordyBytes(20000, 14)},
    };
}

// Added as an empty directory member to each archive; its non-ASCII name also exercises jlha's
// renaming.
const char* const Folder = "空のフォルダ/";

// Debian's `lha` is whichever of lhasa and jlha the alternatives system
// chose, so each is called by its own name.
enum class Peer { Lhasa, Jlha, SevenZip, Bsdtar };

std::string extractCommand(Peer peer, const std::string& archive, const std::string& into)
{
    // lhasa, jlha and bsdtar extract into the current folder, so the command first changes into
    // `into`. 7z takes the destination joined to its -o switch, so the switch and the path are
    // quoted as one word.
    switch (peer) {
        case Peer::Lhasa: return "cd " + shellQuoted(into) + " && lhasa -xf " + shellQuoted(archive);
        case Peer::Jlha: return "cd " + shellQuoted(into) + " && jlha -xf " + shellQuoted(archive);
        case Peer::SevenZip: return "7z x -y " + shellQuoted("-o" + into) + " " + shellQuoted(archive);
        case Peer::Bsdtar: return "cd " + shellQuoted(into) + " && bsdtar -xf " + shellQuoted(archive);
    }
    return {};
}

const char* peerName(Peer p)
{
    switch (p) {
        case Peer::Lhasa: return "lhasa";
        case Peer::Jlha: return "jlha";
        case Peer::SevenZip: return "7z";
        case Peer::Bsdtar: return "bsdtar";
    }
    return "";
}

// Extracts `archive` with the peer into a fresh folder `into`; the peer's
// output goes to `log`.
void extractWithPeer(Peer peer, const std::string& archive, const std::string& into, const std::string& log)
{
    // Clearing the folder first keeps the previous peer's files from passing as this peer's
    // output.
    fs::remove_all(into);
    fs::create_directories(into);
    // A failed ASSERT here only leaves this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    ASSERT_EQ(runPeer(extractCommand(peer, archive, into), log), 0) << logText(log);
}

TEST(Interop, PeersExtractOurArchivesByteExact)
{
    TempFolder tmp;
    for (Method method : {Method::Lh0, Method::Lh5, Method::Lh6, Method::Lh7}) {
        std::vector<SourceFile> files = filesFor(method);
        // The sources are rewritten for each method because the size of window.bin depends on the
        // method.
        for (std::size_t i = 0; i < files.size(); ++i)
            writeBytes(tmp / ("src" + std::to_string(i)), files[i].data);
        for (int level : {0, 1, 2}) {
            std::string tag = std::string(unlha::methodId(method)) + " level " + std::to_string(level);
            SCOPED_TRACE(tag);
            std::string archive = tmp / "ours.lzh";
            {
                // The writer lives in its own block, so finish() has run and the writer is gone
                // before any peer reads the archive.
                unlha::ArchiveWriter writer(archive, unlha::WriteOptions{method, level});
                writer.addDirectory(Folder, 1600000000, 0755);
                for (std::size_t i = 0; i < files.size(); ++i)
                    writer.addFile(files[i].stored, tmp / ("src" + std::to_string(i)),
                        fileContents(tmp / ("src" + std::to_string(i))));
                writer.finish();
            }
            for (Peer peer : {Peer::Lhasa, Peer::Jlha, Peer::SevenZip, Peer::Bsdtar}) {
                SCOPED_TRACE(peerName(peer));
                std::string into = tmp / "out";
                std::string log = tmp / "peer.log";
                ASSERT_NO_FATAL_FAILURE(extractWithPeer(peer, archive, into, log));
                // jlha re-encodes non-ASCII name bytes, so its expected paths go through jlhaName;
                // the other peers keep the stored names.
                auto nameOf = [&](const std::string& stored) { return peer == Peer::Jlha ? jlhaName(stored) : stored; };
                for (const SourceFile& f : files) {
                    fs::path out = fs::path(into) / nameOf(f.stored);
                    // Stops on a missing file instead of comparing an empty read against the data.
                    ASSERT_TRUE(fs::is_regular_file(out)) << f.stored << "\n" << logText(log);
                    EXPECT_EQ(readBytes(out.string()), f.data) << f.stored;
                }
                EXPECT_TRUE(fs::is_directory(fs::path(into) / nameOf(Folder)));
            }
        }
    }
}

TEST(Interop, PeersStripTheRootOfAbsolutePaths)
{
    TempFolder tmp;
    writeBytes(tmp / "src", wordyBytes(5000, 3));
    std::string archive = tmp / "abs.lzh";
    {
        unlha::ArchiveWriter writer(archive, unlha::WriteOptions{});
        // The stored name starts with '/'; each peer must create it under `into` as abs
        // root/file.txt.
        writer.addFile("/abs root/file.txt", tmp / "src", fileContents(tmp / "src"));
        writer.finish();
    }
    for (Peer peer : {Peer::Lhasa, Peer::Jlha, Peer::SevenZip, Peer::Bsdtar}) {
        SCOPED_TRACE(peerName(peer));
        std::string into = tmp / "out";
        std::string log = tmp / "peer.log";
        ASSERT_NO_FATAL_FAILURE(extractWithPeer(peer, archive, into, log));
        EXPECT_EQ(readBytes((fs::path(into) / "abs root/file.txt").string()), readBytes(tmp / "src"));
    }
}

// The Windows timestamps record that keeps the part of a second: peers that
// read it (bsdtar) get the time to 100 ns, 7z the whole second; lhasa sets
// no times at all on extraction.
TEST(Interop, PeersReadTheModificationTimeWithItsPartOfASecond)
{
    TempFolder tmp;
    writeBytes(tmp / "src", wordyBytes(5000, 4));
    const std::int64_t seconds = 1600000000;
    std::string archive = tmp / "time.lzh";
    // Mode 0100644 is a regular file, readable by all and writable by its owner; the nanoseconds
    // deliberately end below a 100 ns unit.
    unlha::FileContents contents{readBytes(tmp / "src"), {seconds, 250'000'123}, 0100644};
    {
        unlha::ArchiveWriter writer(archive, unlha::WriteOptions{});
        writer.addFile("slot.sav", tmp / "src", contents);
        writer.finish();
    }
    for (Peer peer : {Peer::Lhasa, Peer::Jlha, Peer::SevenZip, Peer::Bsdtar}) {
        SCOPED_TRACE(peerName(peer));
        std::string into = tmp / "out";
        std::string log = tmp / "peer.log";
        ASSERT_NO_FATAL_FAILURE(extractWithPeer(peer, archive, into, log));
        const fs::path out = fs::path(into) / "slot.sav";
        EXPECT_EQ(readBytes(out.string()), contents.bytes);
        struct stat st { };
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        if (peer != Peer::Jlha) {
            EXPECT_EQ(st.st_mtim.tv_sec, seconds);
        }
        if (peer == Peer::Bsdtar) {
            // Time kept in 100 ns units drops the last 23 ns, so 250'000'123 becomes 250'000'100.
            EXPECT_EQ(st.st_mtim.tv_nsec, 250'000'100);
        }
    }
}

// jlha keeps ASCII names only (others become '?'), so its inputs have blanks
// but no Japanese.
TEST(Interop, WeExtractJlhaArchivesByteExact)
{
    TempFolder tmp;
    // Names are ASCII with spaces and a nested folder; window.bin is 65536 bytes, the full -lh7-
    // window.
    const std::vector<SourceFile> files = {
        {"save data/slot 1.txt", wordyBytes(250000, 21)},
        {"save data/noise.bin", randomBytes(40000, 22)},
        {"save data/one", {'1'}},
        {"save data/empty", {}},
        {"save data/deep/window.bin", wordyBytes(65536, 23)},
        {"top level.txt", wordyBytes(9000, 24)},
    };
    fs::path src = tmp.path() / "src";
    for (const SourceFile& f : files)
        writeBytes((src / f.stored).string(), f.data);
    for (int level : {0, 1, 2}) {
        for (int method : {5, 6, 7}) {
            // jlha's options are joined to its command letter: a<level>o<method>.
            std::string options(1, 'a');
            // For example, level 1 and method 6 give "a1o6", which also names the archive.
            options += std::to_string(level) + "o" + std::to_string(method);
            SCOPED_TRACE("jlha " + options);
            std::string archive = tmp / (options + ".lzh");
            std::string log = tmp / "jlha.log";
            // jlha runs inside src so that the stored names are relative; timeout ends it after
            // 120 seconds if it hangs.
            std::string command = "cd " + shellQuoted(src.string()) + " && timeout 120 jlha " + options + " " +
                shellQuoted(archive) + " 'save data' 'top level.txt'";
            ASSERT_EQ(runPeer(command, log), 0) << logText(log);

            unlha::ArchiveReader reader(archive);
            std::size_t seen = 0;
            bool sawMethod = false;
            while (const unlha::Member* m = reader.next()) {
                unlha::MemorySink sink;
                // Every member is extracted into memory, folders included, before the next header
                // is read.
                reader.extract(sink);
                if (m->isDirectory()) {
                    EXPECT_TRUE(fs::is_directory(src / m->path)) << m->path;
                    continue;
                }
                ++seen;
                EXPECT_EQ(sink.bytes, readBytes((src / m->path).string())) << m->path;
                // One member in the requested method is enough; the others may use a different
                // method.
                sawMethod |= m->methodId == "-lh" + std::to_string(method) + "-";
            }
            // Directories are skipped above, so this counts files only and must equal the six
            // inputs.
            EXPECT_EQ(seen, files.size());
            EXPECT_TRUE(sawMethod);
        }
    }
}

}  // namespace
