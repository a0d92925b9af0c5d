#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "unlha/command/CommandError.h"
#include "unlha/command/Files.h"
#include "unlha/command/Operations.h"
#include "unlha/command/ResultCode.h"
#include "unlha/command/Sources.h"
#include "unlha/format/Crc16.h"

namespace unlha {
namespace {

Failure archiveFailure(FailureKind kind, const std::string& archivePath)
{
    return {kind, archivePath};
}

// Runs `work` on the archive there is: an error reading it leaves it unchanged.
template <typename Work> decltype(auto) readingOld(const std::string& archivePath, Work&& work)
{
    return endingWith(result::ArchiveNotReadable, archiveFailure(FailureKind::ArchiveUnreadable, archivePath),
        "cannot read the archive " + archivePath + " (left unchanged)", work);
}

// The members of the archive there is, by path.
std::map<std::string, Member> readMembers(ArchiveReader& reader)
{
    std::map<std::string, Member> members;
    while (const Member* m = reader.next())
        members[m->path] = *m;
    reader.rewind();
    return members;
}

// Whether the file is newer than its member, at the finest precision both
// hold: a save rewritten within the second of the stored one is newer, while
// a member from a header that keeps only seconds is compared in seconds.
bool newerThan(const Source& s, const Member& old)
{
    if (s.mtime != old.mtime || !old.mtimeNanoseconds)
        return s.mtime > old.mtime;
    return s.mtimeNanoseconds / FileTimeTick > *old.mtimeNanoseconds / FileTimeTick;
}

// u packs a file only when it is newer than its member, and a folder only
// when the archive lacks it; a packs everything.
std::vector<Source> sourcesToPack(
    std::vector<Source> sources, const std::map<std::string, Member>& old, Verb verb, Log& log)
{
    if (verb != Verb::Update)
        return sources;
    std::vector<Source> newer;
    for (Source& s : sources) {
        const auto it = old.find(s.storedPath);
        if (it == old.end() || (!s.folder && newerThan(s, it->second)))
            newer.push_back(std::move(s));
        else if (!s.folder)
            log.info("not newer, kept: " + s.storedPath);
    }
    return newer;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Whether a member written now holds what `old` held: the same kind, size,
// CRC, time (at the finest precision both keep) and permissions.
bool sameAs(const Member& old, const Source& folder)
{
    return old.isDirectory() && old.mtime == folder.mtime && old.unixMode == folder.mode;
}

bool sameAs(const Member& old, const FileContents& file)
{
    const bool sameTime = old.mtime == file.mtime.seconds &&
        (!old.mtimeNanoseconds || *old.mtimeNanoseconds / FileTimeTick == file.mtime.nanoseconds / FileTimeTick);
    return !old.isDirectory() && old.originalSize == file.bytes.size() && sameTime && old.unixMode == file.mode &&
        old.crc == crc16(file.bytes.data(), file.bytes.size());
}

class Packer {
public:
    Packer(Log& log, const Progress& progress, ArchiveWriter& writer, const std::string& archivePath)
        : log_(log), progress_(progress), writer_(writer), archivePath_(archivePath)
    {
    }

    void add(const Source& s)
    {
        if (s.folder)
            addDirectory(s);
        else
            addFile(s, readSettled(s));
        note(s.storedPath, MemberStatus::Packed, true);
        log_.info("added: " + s.storedPath);
    }

    // Packs `s` in place of the reader's current member, `replaced`, or
    // keeps that member when packing would write it again as it is: an
    // unchanged save costs a read and a decode instead of a pack.
    void replace(const Source& s, const Member& replaced, ArchiveReader& reader)
    {
        bool kept = false;
        bool same = false;
        if (s.folder) {
            kept = writing([&] { return writer_.keepDirectory(reader, s.storedPath, s.mtime, s.mode); });
            if (!kept)
                addDirectory(s);
            same = sameAs(replaced, s);
        } else {
            FileContents contents = readSettled(s);
            if (!replaced.isDirectory())
                warnIfShrunk(s.diskPath, replaced.originalSize, contents.bytes.size());
            kept = writing([&] { return writer_.keepFile(reader, s.storedPath, contents); });
            same = sameAs(replaced, contents);
            if (kept)
                progress_.report(s.storedPath, contents.bytes.size(), contents.bytes.size());
            else
                addFile(s, std::move(contents));
        }
        note(s.storedPath, kept ? MemberStatus::Kept : MemberStatus::Replaced, !kept && !same);
        log_.info((kept ? "kept: " : "replaced: ") + s.storedPath);
    }

    void note(const std::string& path, MemberStatus status, bool changes)
    {
        outcome_.members.push_back({path, status});
        outcome_.archiveChanged = outcome_.archiveChanged || changes;
    }

    // What the new archive holds, once it is in place.
    PackOutcome outcome() const { return outcome_; }

private:
    // A save caught between its truncation and its writing is empty or cut
    // short, and looks whole to every check of the read: the player is told.
    void warnIfShrunk(const std::string& path, std::uint64_t before, std::uint64_t now)
    {
        if (before > 0 && now == 0)
            warn({WarningKind::Emptied, path, before, now}, "stored empty over a non-empty member: " + path);
        else if (now < before / 2)
            warn({WarningKind::Shrunk, path, before, now},
                "stored at less than half its former size: " + path + " (" + std::to_string(before) + " -> " +
                    std::to_string(now) + " bytes)");
    }

    void warn(SaveWarning warning, const std::string& line)
    {
        outcome_.warnings.push_back(std::move(warning));
        log_.warning(line);
    }

    // Reads a file once it has settled; one still changing when the wait ran
    // out is read as it is, and told.
    FileContents readSettled(const Source& s)
    {
        FileContents contents = readSource(s.diskPath, &settling_);
        if (!settling_.settled())
            warn({WarningKind::StillChanging, s.diskPath}, "still being written when read: " + s.diskPath);
        return contents;
    }

    Settling settling_;
    Failure notWritten() const { return archiveFailure(FailureKind::ArchiveNotWritten, archivePath_); }

    // A truncated old member is the old archive's fault, a failed write the new one's.
    template <typename Work> bool writing(Work&& work)
    {
        return endingWith<IoError>(result::ArchiveNotWritable, notWritten(), "cannot write the new archive", work);
    }

    void addDirectory(const Source& s)
    {
        endingWith(result::ArchiveNotWritable, notWritten(), "cannot write the new archive",
            [&] { writer_.addDirectory(s.storedPath, s.mtime, s.mode); });
    }

    void addFile(const Source& s, FileContents contents)
    {
        endingWith(result::ArchiveNotWritable, notWritten(), "cannot pack " + s.diskPath,
            [&] { writer_.addFile(s.storedPath, s.diskPath, std::move(contents), progress_.forMember(s.storedPath)); });
    }

    PackOutcome outcome_;
    Log& log_;
    const Progress& progress_;
    ArchiveWriter& writer_;
    const std::string& archivePath_;
};

// An archive reached through a symbolic link is replaced where it really
// lives, so the link keeps pointing at the new one.
std::string realArchivePath(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string result(real);
    std::free(real);
    return result;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Whether an old member cannot stay beside what is packed now: a file and a
// folder of one path ("save" and "save/"), or a member below a path that is
// now a file. Only one of them is on disk, so the one packed now replaces
// the other; kept, the pair could never be extracted.
class PackedPaths {
public:
    explicit PackedPaths(const std::vector<Source>& sources)
    {
        for (const Source& s : sources) {
            const std::string name = withoutTrailingSlashes(s.storedPath);
            names_.insert(name);
            if (!s.storedPath.ends_with('/'))
                files_.insert(name);
        }
    }

    bool clashWith(const std::string& oldPath) const
    {
        const std::string name = withoutTrailingSlashes(oldPath);
        if (names_.count(name))
            return true;
        for (std::size_t slash = name.find('/', 1); slash != std::string::npos; slash = name.find('/', slash + 1))
            if (files_.count(name.substr(0, slash)))
                return true;
        if (oldPath.ends_with('/'))
            return false;
        const auto below = names_.lower_bound(name + "/");
        return below != names_.end() && below->starts_with(name + "/");
    }

private:
    std::set<std::string> names_;
    std::set<std::string> files_;
};

}  // namespace

int pack(const Command& command, Log& log, const Progress& progress)
{
    const std::string archivePath = realArchivePath(withLzhExtension(command.archive));
    struct stat archiveStat;
    const bool existed = ::stat(archivePath.c_str(), &archiveStat) == 0;
    if (existed && !S_ISREG(archiveStat.st_mode))
        throw CommandError(result::ArchiveNotWritable, archiveFailure(FailureKind::ArchiveNotAFile, archivePath),
            archivePath + " exists and is not a file");

    // Opened once: the members are read for u's comparisons, then again for the copy.
    const std::unique_ptr<ArchiveReader> oldArchive =
        existed ? readingOld(archivePath, [&] { return std::make_unique<ArchiveReader>(archivePath); }) : nullptr;
    const std::map<std::string, Member> old =
        existed ? readingOld(archivePath, [&] { return readMembers(*oldArchive); }) : std::map<std::string, Member>{};
    const std::vector<Source> sources =
        sourcesToPack(collectSources(command.files, command.fullPaths, archivePath, log), old, command.verb, log);
    if (sources.empty()) {
        if (!existed)
            throw CommandError(result::NothingToPack, archiveFailure(FailureKind::NothingToPack, archivePath),
                "nothing to pack: no archive created");
        log.info("nothing to pack: " + archivePath + " left unchanged");
        return result::Ok;
    }

    std::map<std::string, const Source*> pending;
    for (const Source& s : sources)
        pending[s.storedPath] = &s;

    const Failure notWritten = archiveFailure(FailureKind::ArchiveNotWritten, archivePath);
    const std::string cannotWrite = "cannot write the archive " + archivePath;
    TemporaryFile temporary = endingWith(
        result::ArchiveNotWritable, notWritten, cannotWrite, [&] { return TemporaryFile(folderOf(archivePath)); });
    const mode_t mode = existed ? (archiveStat.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(temporary.descriptor(), mode) != 0) {
        const int error = errno;
        throw CommandError(result::ArchiveNotWritable, {FailureKind::ArchiveNotWritten, archivePath, error},
            "cannot write " + temporary.path() + ": " + systemError(error));
    }

    ArchiveWriter writer = endingWith(result::ArchiveNotWritable, notWritten, cannotWrite,
        [&] { return ArchiveWriter(temporary.path(), command.write); });
    Packer packer(log, progress, writer, archivePath);
    if (existed) {
        const PackedPaths packed(sources);
        // The old members stay in their order; a replaced one is written where it was.
        readingOld(archivePath, [&] {
            ArchiveReader& reader = *oldArchive;
            while (const Member* m = reader.next()) {
                const auto it = pending.find(m->path);
                if (it == pending.end() && packed.clashWith(m->path)) {
                    log.info("replaced by a file or folder of the same path: " + m->path);
                    packer.note(m->path, MemberStatus::Removed, true);
                    reader.skip();
                    continue;
                }
                if (it == pending.end()) {
                    // A truncated old member is the old archive's fault, a failed write the new one's.
                    endingWith<IoError>(result::ArchiveNotWritable, notWritten, "cannot write the new archive",
                        [&] { writer.copyRaw(reader); });
                    packer.note(m->path, MemberStatus::Kept, false);
                    continue;
                }
                if (!it->second) {
                    reader.skip();
                    continue;
                }
                const Member replaced = *m;
                packer.replace(*it->second, replaced, reader);
                it->second = nullptr;
            }
        });
    }
    for (const Source& s : sources)
        if (pending[s.storedPath])
            packer.add(s);
    // Written again byte for byte, the archive is the one there is: it stays
    // as it was, with its time, and the disk is spared the new one.
    const bool same = endingWith(
        result::ArchiveNotWritable, notWritten, cannotWrite, [&] { return existed && writer.sameAs(archivePath); });
    if (same)
        log.info("nothing changed: " + archivePath + " left as it was");
    else
        endingWith(result::ArchiveNotWritable, notWritten, cannotWrite, [&] {
            writer.finish();
            temporary.renameTo(archivePath);
        });
    // Only an archive put in place (or left, being the same) has members to
    // tell of; one that failed left the old one as it was.
    log.outcome().pack = packer.outcome();
    log.outcome().pack.archiveChanged = log.outcome().pack.archiveChanged || !existed;
    return result::Ok;
}

}  // namespace unlha
