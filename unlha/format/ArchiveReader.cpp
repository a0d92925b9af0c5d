/*
 * Reads an archive member by member. The constructor finds where the archive begins. next() reads
 * each header and notes where that member's data lies and where the next header starts. extract()
 * decodes the data, or copies it when stored, through a sink that keeps its CRC-16 and reports
 * progress; skip() only marks the member used. The shared Impl state orders these calls: take()
 * allows one use of each member next() returns. Once ended is set, by the end marker or by an
 * error, next() returns nullptr until rewind().
 */
#include <algorithm>
#include <vector>

#include "unlha/Error.h"
#include "unlha/codec/Decoder.h"
#include "unlha/format/ArchiveReaderImpl.h"
#include "unlha/format/Crc16.h"
#include "unlha/format/HeaderLevels.h"
#include "unlha/format/MacBinary.h"
#include "unlha/format/SelfExtracting.h"

namespace unlha {

namespace {

constexpr std::size_t CopyBuffer = 1 << 18;

// Passes data on while keeping its CRC and telling progress.
class CheckingSink : public ByteSink {
public:
    CheckingSink(ByteSink& out, const std::function<void(std::uint64_t)>& progress) : out_(out), progress_(progress) { }
    void write(const std::uint8_t* data, std::size_t n) override
    {
        // The CRC continues from the previous call, so it covers every byte in order. It is taken
        // before the bytes reach a MacBinary filter, so it covers all the member holds.
        crc_ = crc16(data, n, crc_);
        out_.write(data, n);
        done_ += n;
        if (progress_)
            progress_(done_);
    }
    std::uint16_t crc() const { return crc_; }

private:
    ByteSink& out_;
    const std::function<void(std::uint64_t)>& progress_;
    std::uint16_t crc_ = 0;
    std::uint64_t done_ = 0;
};

void copyStored(ByteSource& in, std::uint64_t size, ByteSink& out)
{
    std::vector<std::uint8_t> buffer(CopyBuffer);
    while (size > 0) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        std::size_t got = in.read(buffer.data(), want);
        // A read of 0 before size bytes arrived means the file ended inside the member.
        if (got == 0)
            throw FormatError(Damage::Truncated, "member data is truncated");
        out.write(buffer.data(), got);
        size -= got;
    }
}

}  // namespace

std::size_t LimitedSource::read(std::uint8_t* buffer, std::size_t n)
{
    // For example, with left_ 10 and n 4096, only 10 bytes are asked for. At 0 the source is not
    // read at all, which signals the end.
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, left_));
    std::size_t got = want == 0 ? 0 : in_.read(buffer, want);
    left_ -= got;
    return got;
}

void ArchiveReader::Impl::take()
{
    // Calling extract() after skip(), or calling it twice, throws here.
    if (!current || taken)
        throw Error("no member to read");
    taken = true;
}

ArchiveReader::ArchiveReader(const std::string& archivePath, ArchiveStart start)
    : impl_(std::make_unique<Impl>(archivePath))
{
    Impl& s = *impl_;
    if (start == ArchiveStart::FoundInside) {
        // A file that begins with a header, or is one end marker, is an
        // archive from its first byte, damaged or not.
        std::uint8_t head[headers::CommonSize] = {};
        const std::size_t got = s.file.read(head, sizeof head);
        // A file shorter than a common header is an archive only when it is exactly one 0 byte, an
        // empty archive's end marker.
        const bool archive = got == sizeof head ? looksLikeHeader(head) : got == 1 && head[0] == 0;
        if (!archive) {
            // When nothing is found, archiveStart stays 0 and next() reports the damage from the
            // file's first byte.
            if (const auto inside = findEmbeddedArchive(s.file, MaxPrefix))
                s.archiveStart = *inside;
        }
    }
    s.nextHeader = s.archiveStart;
}

ArchiveReader::~ArchiveReader() = default;

std::uint64_t ArchiveReader::archiveOffset() const
{
    return impl_->archiveStart;
}

const Member* ArchiveReader::next()
{
    Impl& s = *impl_;
    s.current.reset();
    // A member left unused is skipped simply by reading from nextHeader. While no new member has
    // been read, extract() and skip() are refused.
    s.taken = true;
    // Members without a name that hold nothing are passed over.
    while (!s.ended) {
        // Every archive ends in a 0 byte where the next header would begin:
        // the file's end before it means the archive was cut, however cleanly
        // the cut falls between members.
        if (s.nextHeader >= s.file.size()) {
            s.ended = true;
            throw FormatError(Damage::Truncated, "the archive is cut short: it has no end-of-archive marker");
        }
        s.file.seek(s.nextHeader);
        try {
            s.current = readHeader(s.file);
        } catch (...) {
            s.ended = true;
            throw;
        }
        if (!s.current) {
            s.ended = true;
            // A 0 byte at the start is an empty archive only when nothing
            // follows: anything else is not an archive, or not one found.
            if (s.nextHeader == s.archiveStart && s.file.size() > s.archiveStart + 1) {
                throw FormatError(Damage::Header,
                    "not an empty archive: its end-of-archive marker has " +
                        std::to_string(s.file.size() - s.archiveStart - 1) +
                        " more bytes after it and no member before");
            }
            return nullptr;
        }
        s.dataStart = s.file.position();
        const Member& m = s.current->member;
        // min keeps the subtraction from wrapping when the header ends past the file. For example,
        // with size 100, dataStart 90 and packed 20, 20 > 10 means the data is truncated.
        if (m.packedSize > s.file.size() - std::min(s.dataStart, s.file.size())) {
            s.ended = true;
            s.current.reset();
            throw FormatError(Damage::Truncated, "member data is truncated");
        }
        // Set before returning, so that whatever the caller does with this member, the next call
        // starts at the right header.
        s.nextHeader = s.dataStart + m.packedSize;
        if (!m.path.empty()) {
            s.taken = false;
            return &m;
        }
        // A member with an empty path is dropped and the loop reads the next header.
        s.current.reset();
    }
    return nullptr;
}

void ArchiveReader::rewind()
{
    Impl& s = *impl_;
    s.current.reset();
    s.dataStart = 0;
    s.nextHeader = s.archiveStart;
    s.taken = true;
    // Clearing ended lets next() read again, even after an earlier error.
    s.ended = false;
}

void ArchiveReader::extract(ByteSink& out, const std::function<void(std::uint64_t done)>& progress)
{
    Impl& s = *impl_;
    s.take();
    const Member& m = s.current->member;
    std::optional<Method> method = methodFromId(m.methodId);
    if (!method)
        throw FormatError(Damage::Method, "unsupported method " + m.methodId + " for " + m.path);
    // A folder entry has no data: nothing is written and no CRC is checked, though the entry is
    // now used.
    if (*method == Method::Lhd)
        return;
    s.file.seek(s.dataStart);
    LimitedSource packed(s.file, m.packedSize);
    std::optional<MacBinaryFilter> macBinary;
    if (MacBinaryFilter::mayApply(m))
        macBinary.emplace(out, m);
    // With the filter, the checked bytes go through it to out, so out gets only the file's
    // contents.
    CheckingSink checked(macBinary ? *macBinary : out, progress);
    if (isStored(*method)) {
        // A stored member's data is its contents, so its two sizes must match.
        if (m.packedSize != m.originalSize)
            throw FormatError(Damage::Header, "stored member with differing sizes: " + m.path);
        copyStored(packed, m.packedSize, checked);
    } else {
        decode(*method, packed, m.packedSize, checked, m.originalSize);
    }
    if (macBinary)
        macBinary->finish();
    // This check comes after all the data has been written, so out already holds the bytes when
    // CrcError is thrown.
    if (checked.crc() != m.crc)
        throw CrcError(m.path);
}

void ArchiveReader::skip()
{
    impl_->take();
}

}  // namespace unlha
