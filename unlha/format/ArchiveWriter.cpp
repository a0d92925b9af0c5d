#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "unlha/Error.h"
#include "unlha/codec/Decoder.h"
#include "unlha/codec/Encoder.h"
#include "unlha/format/ArchiveReaderImpl.h"
#include "unlha/format/Crc16.h"
#include "unlha/format/Header.h"
#include "unlha/io/File.h"

namespace unlha {

namespace {

using ProgressFunction = std::function<void(std::uint64_t, std::uint64_t)>;

constexpr std::size_t CopyBuffer = 1 << 18;

// Where a member's data comes from: bytes read beforehand. It can be read
// again from the start, for a member that ends up stored.
class MemberData : public ByteSource {
public:
    virtual void rewind() = 0;
    virtual const std::string& name() const = 0;
};

class HeldData : public MemberData {
public:
    HeldData(std::string name, std::vector<std::uint8_t> bytes) : name_(std::move(name)), bytes_(std::move(bytes)) { }
    std::size_t read(std::uint8_t* buffer, std::size_t n) override
    {
        const std::size_t take = std::min(n, bytes_.size() - next_);
        if (take > 0)
            std::memcpy(buffer, bytes_.data() + next_, take);
        next_ += take;
        return take;
    }
    void rewind() override { next_ = 0; }
    const std::string& name() const override { return name_; }

private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    std::size_t next_ = 0;
};

// Reads exactly `size` bytes of a member's data, keeping their CRC and
// telling progress. Data that turns out shorter than it was is an IoError.
class MemberSource : public ByteSource {
public:
    MemberSource(MemberData& data, std::uint64_t size, const ProgressFunction& progress)
        : data_(data), size_(size), progress_(progress)
    {
    }

    std::size_t read(std::uint8_t* buffer, std::size_t n) override
    {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - done_));
        if (want == 0)
            return 0;
        std::size_t got = data_.read(buffer, want);
        if (got == 0)
            throw IoError("file changed while it was read: " + data_.name());
        crc_ = crc16(buffer, got, crc_);
        done_ += got;
        if (progress_)
            progress_(done_, size_);
        return got;
    }
    bool complete() const { return done_ == size_; }
    std::uint16_t crc() const { return crc_; }

private:
    MemberData& data_;
    std::uint64_t size_;
    const ProgressFunction& progress_;
    std::uint64_t done_ = 0;
    std::uint16_t crc_ = 0;
};

void copyAll(ByteSource& in, ByteSink& out)
{
    std::vector<std::uint8_t> buffer(CopyBuffer);
    while (std::size_t got = in.read(buffer.data(), buffer.size()))
        out.write(buffer.data(), got);
}

// Tells whether data written to it is exactly `expected`.
class ComparingSink : public ByteSink {
public:
    explicit ComparingSink(const std::vector<std::uint8_t>& expected) : expected_(expected) { }
    void write(const std::uint8_t* data, std::size_t n) override
    {
        if (n > expected_.size() - done_ || std::memcmp(data, expected_.data() + done_, n) != 0)
            same_ = false;
        done_ += std::min(n, expected_.size() - done_);
    }
    bool same() const { return same_ && done_ == expected_.size(); }

private:
    const std::vector<std::uint8_t>& expected_;
    std::size_t done_ = 0;
    bool same_ = true;
};

// Whether the member whose data starts at `dataStart` holds exactly
// `expected`: decoded (or read, when stored) and compared byte by byte. A
// damaged member holds nothing that can be trusted.
bool holds(InputFile& archive, std::uint64_t dataStart, const Member& m, Method method,
    const std::vector<std::uint8_t>& expected)
{
    ComparingSink compared(expected);
    archive.seek(dataStart);
    LimitedSource packed(archive, m.packedSize);
    try {
        if (method == Method::Lh0)
            copyAll(packed, compared);
        else
            decodeLh(method, packed, m.packedSize, compared, m.originalSize);
    } catch (const FormatError&) {
        return false;
    }
    return compared.same();
}

// A member on its way into the archive: its file has been read, and its
// header and data are written once the encoder has its stream ready.
struct PendingMember {
    Member member;
    std::unique_ptr<MemberData> source;  // kept in case the data must be stored
    ProgressFunction progress;
    std::uint64_t headerAt = 0;
    std::size_t headerLength = 0;  // 0 until the placeholder header is written
};

}  // namespace

struct ArchiveWriter::Impl {
    Impl(const std::string& path, WriteOptions o) : out(path), options(o)
    {
        if (o.headerLevel < 0 || o.headerLevel > 2)
            throw Error("header level must be 0, 1 or 2");
        if (o.method == Method::Lhd)
            throw Error("-lhd- is not a method for file data");
    }

    // Runs a step that writes to the archive. A step that fails leaves the
    // archive unfinished (a member half written, or parts of one still in
    // the encoder), so no later step may run.
    template <class Step> void guarded(Step step)
    {
        if (broken)
            throw Error("the archive was left unfinished by an earlier error");
        try {
            step();
        } catch (...) {
            broken = true;
            throw;
        }
    }

    LhEncoder& lhEncoder()
    {
        if (!encoder)
            encoder = std::make_unique<LhEncoder>();
        return *encoder;
    }

    // The header as it stands for now; its layout does not depend on the
    // sizes and CRC written later.
    void beginMember(PendingMember& p)
    {
        p.headerAt = out.position();
        const std::vector<std::uint8_t> placeholder = writeHeader(p.member);
        out.write(placeholder.data(), placeholder.size());
        p.headerLength = placeholder.size();
    }

    // After the stream of `packedSize` bytes, or with none, the file stored
    // over whatever stream was abandoned; then the header again with the
    // real sizes and CRC.
    void endMember(PendingMember& p, std::optional<std::uint64_t> packedSize)
    {
        Member& m = p.member;
        const std::uint64_t dataAt = p.headerAt + p.headerLength;
        if (packedSize) {
            m.packedSize = *packedSize;
        } else {
            out.truncate(dataAt);
            p.source->rewind();
            MemberSource in(*p.source, m.originalSize, p.progress);
            copyAll(in, out);
            if (!in.complete())
                throw IoError("file changed while it was read: " + p.source->name());
            m.methodId = std::string(methodId(Method::Lh0));
            m.packedSize = m.originalSize;
            m.crc = in.crc();
        }
        if (out.position() - dataAt != m.packedSize)
            throw Error("packed size mismatch for " + p.source->name());
        rewriteHeader(p.headerAt, p.headerLength, m);
    }

    // Writes what the encoder has ready of the oldest pending member.
    void collectOne()
    {
        PendingMember& head = pending.front();
        if (head.headerLength == 0)
            beginMember(head);
        const LhEncoder::Collected part = encoder->collect(out);
        if (!part.streamEnded)
            return;
        endMember(head, part.length);
        pending.pop_front();
    }

    void writePending()
    {
        while (!pending.empty())
            collectOne();
    }

    // Writes `m`'s header again at `at`, now with its real sizes and CRC.
    void rewriteHeader(std::uint64_t at, std::size_t length, const Member& m)
    {
        std::vector<std::uint8_t> header = writeHeader(m);
        if (header.size() != length)
            throw Error("header length changed for " + m.path);
        std::uint64_t end = out.position();
        out.seek(at);
        out.write(header.data(), header.size());
        out.seek(end);
    }

    bool compresses(std::uint64_t size) const { return size > 0 && options.method != Method::Lh0; }

    // The member a file is packed as, before its data is: the method asked
    // for, which may still turn into -lh0-, and the packed size at its
    // largest, which fixes the header's layout.
    Member fileMember(const std::string& storedPath, std::uint64_t size, FileTime mtime, std::uint16_t mode) const
    {
        Member m;
        m.methodId = std::string(methodId(compresses(size) ? options.method : Method::Lh0));
        m.path = storedPath;
        m.originalSize = size;
        m.packedSize = size;
        m.mtime = mtime.seconds;
        m.mtimeNanoseconds = mtime.nanoseconds;
        m.unixMode = mode;
        m.headerLevel = static_cast<std::uint8_t>(options.headerLevel);
        return m;
    }

    Member directoryMember(const std::string& storedPath, std::int64_t mtime, std::uint16_t mode) const
    {
        Member m;
        m.methodId = std::string(methodId(Method::Lhd));
        m.path = storedPath;
        m.mtime = mtime;
        m.unixMode = (mode & S_IFMT) != 0 ? mode : static_cast<std::uint16_t>(mode | S_IFDIR);
        m.headerLevel = static_cast<std::uint8_t>(options.headerLevel);
        return m;
    }

    // Whether packing would write `expected` with the stored member's data
    // as the stored header: `expected` takes the stored sizes and CRC, which
    // the data is checked against afterwards.
    static bool sameHeader(Member expected, const StoredHeader& stored)
    {
        expected.packedSize = stored.member.packedSize;
        expected.crc = stored.member.crc;
        try {
            return writeHeader(expected) == stored.bytes;
        } catch (const Error&) {
            return false;
        }
    }

    // Copies the member the reader stands on, header and data.
    void copyMember(ArchiveReader::Impl& r)
    {
        const StoredHeader& h = *r.current;
        guarded([&] {
            writePending();
            out.write(h.bytes.data(), h.bytes.size());
            r.file.seek(r.dataStart);
            LimitedSource data(r.file, h.member.packedSize);
            copyAll(data, out);
            if (data.left() != 0)
                throw FormatError(Damage::Truncated, "member data is truncated: " + h.member.path);
        });
    }

    void add(const std::string& storedPath, std::unique_ptr<MemberData> data, std::uint64_t size, FileTime mtime,
        std::uint16_t mode, const ProgressFunction& progress)
    {
        PendingMember p{fileMember(storedPath, size, mtime, mode), std::move(data), progress};
        const bool compress = compresses(size);

        guarded([&] {
            if (!compress) {
                writePending();
                beginMember(p);
                endMember(p, std::nullopt);
                return;
            }
            // Read now and packed while the next files are read; written in turn.
            LhEncoder& coder = lhEncoder();
            pending.push_back(std::move(p));
            PendingMember& added = pending.back();
            MemberSource in(*added.source, size, added.progress);
            coder.start(options.method, in, size, size, [this] { collectOne(); });
            added.member.crc = in.crc();
        });
    }

    OutputFile out;
    WriteOptions options;
    bool broken = false;
    // In the order of the archive.
    std::deque<PendingMember> pending;
    // Made with the first member to compress, then kept for the others.
    // Declared after `pending`, so that its jobs are finished before the
    // pending files close.
    std::unique_ptr<LhEncoder> encoder;
};

ArchiveWriter::ArchiveWriter(const std::string& outputPath, WriteOptions options)
    : impl_(std::make_unique<Impl>(outputPath, options))
{
}

ArchiveWriter::~ArchiveWriter() = default;

void ArchiveWriter::addFile(const std::string& storedPath, const std::string& sourceName, FileContents contents,
    const ProgressFunction& progress)
{
    const std::uint64_t size = contents.bytes.size();
    impl_->add(storedPath, std::make_unique<HeldData>(sourceName, std::move(contents.bytes)), size, contents.mtime,
        contents.mode, progress);
}

void ArchiveWriter::addDirectory(const std::string& storedPath, std::int64_t mtime, std::uint16_t mode)
{
    const Member m = impl_->directoryMember(storedPath, mtime, mode);
    impl_->guarded([&] {
        impl_->writePending();
        std::vector<std::uint8_t> header = writeHeader(m);
        impl_->out.write(header.data(), header.size());
    });
}

void ArchiveWriter::copyRaw(ArchiveReader& reader)
{
    ArchiveReader::Impl& r = *reader.impl_;
    r.take();
    impl_->copyMember(r);
}

bool ArchiveWriter::keepFile(ArchiveReader& reader, const std::string& storedPath, const FileContents& contents)
{
    ArchiveReader::Impl& r = *reader.impl_;
    r.take();
    const StoredHeader& stored = *r.current;
    const std::vector<std::uint8_t>& bytes = contents.bytes;
    const Member expected = impl_->fileMember(storedPath, bytes.size(), contents.mtime, contents.mode);
    if (!Impl::sameHeader(expected, stored) || crc16(bytes.data(), bytes.size()) != stored.member.crc)
        return false;
    if (!holds(r.file, r.dataStart, stored.member, *methodFromId(expected.methodId), bytes))
        return false;
    impl_->copyMember(r);
    return true;
}

bool ArchiveWriter::keepDirectory(
    ArchiveReader& reader, const std::string& storedPath, std::int64_t mtime, std::uint16_t mode)
{
    ArchiveReader::Impl& r = *reader.impl_;
    r.take();
    if (!Impl::sameHeader(impl_->directoryMember(storedPath, mtime, mode), *r.current))
        return false;
    impl_->copyMember(r);
    return true;
}

bool ArchiveWriter::sameAs(const std::string& path)
{
    bool same = false;
    impl_->guarded([&] {
        impl_->writePending();
        OutputFile& out = impl_->out;
        InputFile old(path);
        if (old.size() != out.position() + 1)
            return;
        out.flush();
        InputFile written(out.path());
        std::vector<std::uint8_t> ours(CopyBuffer);
        std::vector<std::uint8_t> theirs(CopyBuffer);
        for (std::uint64_t left = out.position(); left > 0;) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, CopyBuffer));
            if (written.read(ours.data(), want) != want || old.read(theirs.data(), want) != want ||
                std::memcmp(ours.data(), theirs.data(), want) != 0)
                return;
            left -= want;
        }
        std::uint8_t endMarker = 1;
        same = old.read(&endMarker, 1) == 1 && endMarker == 0;
    });
    return same;
}

void ArchiveWriter::finish()
{
    impl_->guarded([&] {
        impl_->writePending();
        const std::uint8_t endMarker = 0;
        impl_->out.write(&endMarker, 1);
        impl_->out.close();
    });
}

}  // namespace unlha
