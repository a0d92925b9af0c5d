#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "unlha/codec/Method.h"
#include "unlha/format/Timestamps.h"
#include "unlha/io/Stream.h"

namespace unlha {

// One member as its header describes it, whatever the header level.
struct Member {
    std::string methodId;  // "-lh5-", "-lhd-", or whatever the header holds
    std::string path;      // folders joined by '/', a leading '/' when stored
                           // from the root; a folder entry ends in '/'
    std::uint64_t packedSize = 0;
    std::uint64_t originalSize = 0;
    std::uint16_t crc = 0;   // CRC-16 of the original data
    std::int64_t mtime = 0;  // seconds since 1970-01-01 UTC
    // False when the header holds no time: an MS-DOS time field of 0 and no
    // other time (PMarc on CP/M, which has no clock). mtime is then 0.
    bool mtimeKnown = true;
    // The part of a second, when the header holds it (a Windows timestamp
    // record of the same second); 100 ns steps.
    std::optional<std::uint32_t> mtimeNanoseconds;
    std::optional<std::uint16_t> unixMode;  // st_mode with type bits, when stored
    std::uint8_t headerLevel = 2;
    std::uint8_t os = 'U';
    // What an Amiga or MorphOS archiver keeps after a NUL in the name field.
    std::string comment;

    bool isDirectory() const { return methodId == "-lhd-"; }
};

// Where an archive may begin in its file.
enum class ArchiveStart {
    FileStart,    // the file is the archive
    FoundInside,  // or, when the file does not begin with a header, the first
                  // valid one in its first MaxPrefix bytes (a self-extracting
                  // program with the archive after it)
};

// Walks an archive member by member. After next() has returned a member,
// exactly one of extract(), ArchiveWriter::copyRaw() or skip() may be called for it; if none
// is, next() skips it. Members without a name that hold nothing (folder
// entries some archivers write without a path) are passed over.
class ArchiveReader {
public:
    // How far into a file FoundInside looks for the archive.
    static constexpr std::uint64_t MaxPrefix = std::uint64_t{1} << 20;

    // IoError if it cannot be opened.
    explicit ArchiveReader(const std::string& archivePath, ArchiveStart start = ArchiveStart::FileStart);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // The offset in the file of the archive's first byte: 0, unless the
    // archive was found inside.
    std::uint64_t archiveOffset() const;
    // The next member, or nullptr at the end marker. FormatError on a
    // damaged or truncated header, at the file's end before the end marker
    // (a cut archive, an empty file), and for an end marker with more bytes
    // after it before any member (not an empty archive).
    const Member* next();
    // Decodes the current member into `out` and verifies its CRC (CrcError).
    // `progress` is told the bytes done so far. A Macintosh member whose data
    // begins with a MacBinary header that matches it (MacLHA's own) gives only
    // the file's contents; the CRC covers all it holds.
    void extract(ByteSink& out, const std::function<void(std::uint64_t done)>& progress = {});
    void skip();
    // Starts again before the first member, in the file already open.
    void rewind();

private:
    friend class ArchiveWriter;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A file's bytes as read whole, with the status of the version read.
struct FileContents {
    std::vector<std::uint8_t> bytes;
    FileTime mtime;
    std::uint16_t mode = 0100644;  // st_mode with type bits
};

struct WriteOptions {
    Method method = Method::Lh7;  // Lh0 stores everything
    int headerLevel = 2;          // 0, 1 or 2
};

// Writes a new archive into an open file. The caller decides where that file
// lives (a temporary beside the final archive) and renames it when finish()
// has returned.
class ArchiveWriter {
public:
    ArchiveWriter(const std::string& outputPath, WriteOptions options);  // IoError
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // Packs a file read beforehand (its bytes and what its status said when
    // they were read) under `storedPath` ('/'-separated, may begin with '/'),
    // with its modification time and mode; `sourceName` is for messages.
    // Chooses -lh0- when the method does not shrink the data. The file is
    // packed while the next ones are read: its member is written, and an
    // error in writing it thrown, by one of the next calls (finish() at the
    // latest). After an error in writing the archive is unfinished, and every
    // later call throws.
    void addFile(const std::string& storedPath, const std::string& sourceName, FileContents contents,
        const std::function<void(std::uint64_t done, std::uint64_t total)>& progress = {});
    // A -lhd- entry; `storedPath` ends in '/'.
    void addDirectory(const std::string& storedPath, std::int64_t mtime, std::uint16_t mode);
    // Copies the reader's current member, header and data, byte for byte.
    void copyRaw(ArchiveReader& reader);
    // Copies the reader's current member in place of packing `contents` under
    // `storedPath`, when packing would write exactly that member again: the
    // same header, byte for byte, and data that decodes to the very bytes of
    // `contents` (its CRC first, then every byte). A member of the stored
    // method (-lh0-) is kept only when the file would be stored too, since
    // only packing tells whether the method would shrink it. Returns false,
    // having written nothing, when the member cannot be kept, a damaged one
    // included; the member is used either way.
    bool keepFile(ArchiveReader& reader, const std::string& storedPath, const FileContents& contents);
    // The same for a folder entry, which has no data: kept when its header
    // would be the same.
    bool keepDirectory(ArchiveReader& reader, const std::string& storedPath, std::int64_t mtime, std::uint16_t mode);
    // Whether the archive, as finish() would complete it, is byte for byte
    // the file at `path`. Writes every member still being packed, and does
    // not sync. IoError when either cannot be read.
    bool sameAs(const std::string& path);
    // Writes the end marker, flushes and syncs the file and closes it.
    void finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace unlha
