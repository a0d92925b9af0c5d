#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "unlha/command/ArchiveToRead.h"
#include "unlha/command/CommandError.h"
#include "unlha/command/Files.h"
#include "unlha/command/Journal.h"
#include "unlha/command/MemberPath.h"
#include "unlha/command/Operations.h"
#include "unlha/command/ResultCode.h"
#include "unlha/command/Room.h"

namespace unlha {
namespace {

// Whether a file name from the command line is the member or a folder above it.
bool covers(const std::string& name, const std::string& memberPath)
{
    std::string folder = name;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return memberPath == folder || memberPath.compare(0, folder.size() + 1, folder + "/") == 0;
}

// With file names after the archive, only the members they name, or the
// members below a folder they name, are taken.
bool selected(const Member& m, const std::vector<std::string>& fileNames)
{
    if (fileNames.empty())
        return true;
    for (const std::string& name : fileNames)
        if (covers(name, m.path))
            return true;
    return false;
}

mode_t fileMode(const Member& m)
{
    if (m.unixMode)
        return *m.unixMode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return (m.isDirectory() ? 0777 : 0666) & ~mask;
}

void setTimesAndMode(int fd, const std::string& path, const Member& m)
{
    // A member without a time keeps the time of its extraction.
    const timespec modified = m.mtimeKnown ? timespec{static_cast<time_t>(m.mtime), 0} : timespec{0, UTIME_OMIT};
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    if (::fchmod(fd, fileMode(m)) != 0 || ::futimens(fd, times) != 0)
        throw systemFailure("cannot set the time and permissions of " + path, errno);
}

constexpr std::uint64_t EarlyWriteBack = 64 * 1024;

// How many files the extraction may hold open at once: the process's limit
// (already lifted to its hard maximum), less what the rest of the work needs
// (the archive, the flushing threads, the folders).
std::size_t descriptorBudget()
{
    constexpr rlim_t Reserve = 128;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return 1 << 16;
    return static_cast<std::size_t>(files.rlim_cur > 2 * Reserve ? files.rlim_cur - Reserve : files.rlim_cur / 2);
}

// As many links in a row as the system itself follows.
constexpr int MostLinks = 40;

// Where a file member's data goes: its destination, or, when that is a
// symbolic link, the file at the end of the links. A backup read the save
// through the link, so the restore writes there and keeps the link.
std::string finalTarget(const std::string& destination)
{
    std::string path = destination;
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (links == MostLinks)
            throw IoError("too many symbolic links in a row from " + destination, ELOOP);
        std::vector<char> text(static_cast<std::size_t>(st.st_size) + 2);
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n <= 0)
            throw systemFailure("cannot read the symbolic link " + path, n < 0 ? errno : ENOENT);
        const std::string next(text.data(), static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : folderOf(path) + "/" + next;
    }
}

struct Folder {
    std::string path;
    Member member;
};

// A member decoded into a temporary file beside its destination, not yet in
// place.
struct Decoded {
    std::unique_ptr<TemporaryFile> file;
    std::string destination;
    std::string target;  // the destination, or the file its symbolic links lead to
    bool replaces;       // a file was there before
    bool journaled = false;
};

// Extraction in two steps, so that an archive is restored whole or not at
// all: every member is first decoded into a temporary file beside its
// destination, its CRC checked; only when every member has succeeded are
// they renamed over their destinations. A file that replaces another is
// flushed to disk first, so that a crash never leaves an incomplete file in
// place of a whole one; a new file has nothing to lose, and is left to the
// system's own writing.
class Extractor {
public:
    Extractor(Log& log, const Progress& progress) : log_(log), progress_(progress) { }
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;
    // Extraction cut short leaves nothing behind: the temporary files go with
    // decoded_, and the folders made for them are removed if empty.
    ~Extractor()
    {
        decoded_.clear();
        if (!placed_)
            for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
                ::rmdir(it->c_str());
    }

    void file(ArchiveReader& reader, const Member& m, const std::string& destination)
    {
        journal_.begin();
        keepDescriptorsWithinLimit();
        const std::string target = finalTarget(destination);
        const std::string folder = folderOf(target);
        struct stat st;
        if (target == destination) {
            refuseFolderOverOwnFile(folder);
            makeFolders(folder, madeFolders_);
        } else if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            // A link into a folder that is gone (an unmounted drive) is not
            // followed by making folders there.
            throw IoError("the symbolic link " + destination + " leads into a missing folder: " + folder);
        }
        const bool replaces = ::lstat(target.c_str(), &st) == 0;
        // Caught now, so that it cannot stop the renames halfway.
        if (replaces && S_ISDIR(st.st_mode))
            throw IoError("a folder is in the way: " + target, EISDIR);
        if (replaces && !S_ISREG(st.st_mode))
            throw IoError(target + " is not a plain file");
        auto temporary = std::make_unique<TemporaryFile>(folder);
        DescriptorSink sink(temporary->descriptor());
        const auto report = progress_.forMember(m.path);
        const std::uint64_t total = m.originalSize;
        try {
            reader.extract(sink, [&](std::uint64_t done) {
                if (report)
                    report(done, total);
            });
        } catch (const CrcError& e) {
            throw CommandError(result::CrcError, {FailureKind::MemberCorrupt, e.member()}, e.what());
        }
        if (sink.failure() != 0)
            throw systemFailure("cannot write " + temporary->path(), sink.failure());
        setTimesAndMode(temporary->descriptor(), destination, m);
        // A large file to be flushed starts for the disk at once, while the
        // next members are decoded; for a small one, starting costs more than
        // the batched flush later.
        if (replaces && m.originalSize >= EarlyWriteBack)
            startWriteBack(temporary->descriptor());
        temporary->close();
        if (!temporary->named())
            ++openUnnamed_;
        decoded_.push_back({std::move(temporary), destination, target, replaces});
        journal(decoded_.back());
        decodedPaths_.insert(destination);
        decodedPaths_.insert(target);
    }

    void folder(const Member& m, const std::string& destination)
    {
        refuseFolderOverOwnFile(destination);
        makeFolders(destination, madeFolders_);
        folders_.push_back({destination, m});
    }

    // Flushes the files that replace others to disk, so that none of them can
    // be lost to a crash once renamed. Returns whether all got there.
    bool flush()
    {
        std::vector<const Decoded*> replacing;
        std::vector<std::string> paths;
        for (const Decoded& d : decoded_)
            if (d.replaces) {
                replacing.push_back(&d);
                paths.push_back(d.file->path());
            }
        const std::vector<int> errors = syncFiles(paths);
        bool flushed = true;
        for (std::size_t i = 0; i < errors.size(); ++i) {
            if (errors[i] == 0)
                continue;
            log_.fail({FailureKind::MemberNotWritten, replacing[i]->destination, errors[i]},
                "cannot flush " + paths[i] + " to disk: " + systemError(errors[i]));
            flushed = false;
        }
        return flushed;
    }

    // Renames each decoded file over its destination, then flushes once each
    // folder where a file was replaced. The renames follow one another with
    // nothing between them, since a process killed there is the only way to
    // leave a set of two versions: every file first gets its hidden name
    // beside its destination (a file that cannot be named stops everything
    // before the first rename), and each file replaced is held open, so that
    // a rename that drops a file's last name does not free its blocks, which
    // on ext4 takes longer than all the renames together; they are freed when
    // it is closed after the loop, or by the kernel if the process dies.
    // Checks made while decoding leave little for a rename to fail on; if one
    // does, the others still go in place, and the log says how many did.
    // Returns whether all did.
    bool putInPlace()
    {
        for (Decoded& d : decoded_) {
            try {
                name(d);
            } catch (const IoError& e) {
                log_.fail({FailureKind::MemberNotWritten, d.destination, e.error()},
                    std::string("cannot extract ") + d.destination + ": " + e.what());
                log_.error("nothing was extracted: the archive is restored whole or not at all");
                decoded_.clear();
                folders_.clear();
                return false;
            }
        }
        try {
            // From here on a journal finishes the renames if this run cannot:
            // a signal leaves the files it has still to rename.
            if (journal_.commit())
                for (Decoded& d : decoded_)
                    d.file->keepOnSignal();
        } catch (const IoError& e) {
            log_.fail({FailureKind::MemberNotWritten, journal_.path(), e.error()}, e.what());
            log_.error("nothing was extracted: the archive is restored whole or not at all");
            decoded_.clear();
            folders_.clear();
            return false;
        }
        placed_ = true;
        std::vector<int> replaced;
        const std::size_t mostHeld = descriptorBudget();
        for (const Decoded& d : decoded_)
            if (d.replaces && replaced.size() < mostHeld) {
                const int fd = ::open(d.target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
                if (fd >= 0)
                    replaced.push_back(fd);
            }
        std::vector<std::optional<IoError>> failures(decoded_.size());
        for (std::size_t i = 0; i < decoded_.size(); ++i) {
            try {
                decoded_[i].file->moveTo(decoded_[i].target);
            } catch (const IoError& e) {
                failures[i] = e;
            }
        }
        for (const int fd : replaced)
            ::close(fd);
        std::size_t placed = 0;
        std::vector<std::string> changed;
        for (std::size_t i = 0; i < decoded_.size(); ++i) {
            const Decoded& d = decoded_[i];
            if (failures[i]) {
                log_.fail({FailureKind::MemberNotWritten, d.destination, failures[i]->error()},
                    std::string("not extracted: ") + d.destination + ": " + failures[i]->what());
                continue;
            }
            ++placed;
            log_.outcome().extraction.placed.push_back(d.destination);
            log_.info("extracted: " + d.destination + (d.target == d.destination ? "" : " -> " + d.target));
            const std::string folder = folderOf(d.target);
            if (d.replaces && std::find(changed.begin(), changed.end(), folder) == changed.end())
                changed.push_back(folder);
        }
        for (const std::string& folder : changed) {
            try {
                syncFolder(folder);
            } catch (const IoError& e) {
                // The files are in place and whole, only not yet safe from a crash.
                log_.warning(e.what());
            }
        }
        const bool all = placed == decoded_.size();
        if (!all)
            log_.error("the restore is incomplete: " + std::to_string(placed) + " of " +
                std::to_string(decoded_.size()) + " files were put in place");
        decoded_.clear();
        return all;
    }

    // Folders get their times and permissions last: writing into a folder
    // changes its time, and a folder without write permission takes no files.
    void finishFolders()
    {
        for (const Folder& f : folders_) {
            log_.info("extracted: " + f.path);
            log_.outcome().extraction.placed.push_back(f.path);
        }
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
            const int fd = ::open(it->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            try {
                if (fd < 0)
                    throw systemFailure("cannot open folder " + it->path, errno);
                setTimesAndMode(fd, it->path, it->member);
            } catch (const IoError& e) {
                log_.warning(e.what());
            }
            if (fd >= 0)
                ::close(fd);
        }
    }

private:
    // An archive that holds a file and a folder of one path ("save" and
    // "save/", or "save" and "save/inner") would make the folder now and
    // fail only at the renames, halfway through; it is caught here instead.
    void refuseFolderOverOwnFile(std::string folder) const
    {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
            if (decodedPaths_.count(folder.substr(0, end)))
                throw IoError("a file of this archive is in the way of the folder " + folder);
            if (end == std::string::npos)
                return;
        }
    }

    // A file without a name holds a descriptor until it is put in place.
    // Beyond what the process may hold open, those decoded so far get their
    // hidden names and are closed, a batch at a time, so that an archive of
    // any number of members restores.
    void keepDescriptorsWithinLimit()
    {
        if (openUnnamed_ < descriptorBudget())
            return;
        for (Decoded& d : decoded_)
            if (!d.file->named())
                name(d);
        openUnnamed_ = 0;
    }

    // Gives a decoded file its hidden name, entered in the journal before the
    // file has it, so that no kill leaves a name the next start does not know.
    void name(Decoded& d)
    {
        if (d.journaled || d.file->named()) {
            journal(d);
            return;
        }
        d.file->giveHiddenName({[&](const std::string& hidden) { journal_.add(hidden, d.target); },
            [&](const std::string& hidden) { journal_.withdraw(hidden); }});
        d.journaled = true;
    }

    // A file that has a name is entered in the journal at once, so that a
    // kill from now on leaves nothing the next start cannot clear away.
    void journal(Decoded& d)
    {
        if (d.journaled || !d.file->named())
            return;
        journal_.add(d.file->path(), d.target);
        d.journaled = true;
    }

    Log& log_;
    const Progress& progress_;
    std::vector<Decoded> decoded_;
    std::vector<Folder> folders_;
    std::vector<std::string> madeFolders_;
    RenameJournal journal_{journalFolder()};
    std::set<std::string> decodedPaths_;  // destinations and targets of decoded_
    std::size_t openUnnamed_ = 0;
    bool placed_ = false;
};

// The files the archive's members will make, from the headers alone; none
// when a member is refused, since then nothing is written.
std::vector<PlannedFile> plannedFiles(const std::string& archivePath, const Command& command)
{
    std::vector<PlannedFile> files;
    ArchiveReader reader(archivePath, ArchiveStart::FoundInside);
    while (const Member* m = reader.next()) {
        if (!selected(*m, command.files) || m->isDirectory())
            continue;
        if (refusalOf(*m))
            return {};
        std::string target = destinationOf(m->path, command.destination);
        try {
            target = finalTarget(target);
        } catch (const IoError&) {
            // Reported when the member is extracted.
        }
        files.push_back({folderOf(target), m->originalSize});
    }
    return files;
}

}  // namespace

int extract(const Command& command, Log& log, const Progress& progress)
{
    const std::string archivePath = regularArchiveToRead(command.archive);

    // The first failure decides the result; after it nothing more is
    // decoded, but the remaining members are still checked so that the log
    // names every one that would be refused.
    int outcome = result::Ok;
    const auto fail = [&](int code, Failure failure, const std::string& line) {
        log.fail(std::move(failure), line);
        if (outcome == result::Ok)
            outcome = code;
    };
    std::vector<std::string> taken;
    Extractor extractor(log, progress);
    const Failure unreadable{FailureKind::ArchiveUnreadable, archivePath};
    try {
        endingWith(result::ArchiveNotReadable, unreadable, "cannot read the archive " + archivePath, [&] {
            // A small archive may unpack to more than the disk holds: found
            // before a byte is written, not when the disk is full.
            checkRoom(plannedFiles(archivePath, command));
            ArchiveReader reader(archivePath, ArchiveStart::FoundInside);
            while (const Member* m = reader.next()) {
                if (!selected(*m, command.files))
                    continue;
                taken.push_back(m->path);
                if (const auto refusal = refusalOf(*m)) {
                    const Failure refused{refusal->kind, m->path};
                    log.outcome().extraction.refusals.push_back(refused);
                    fail(result::UnsafeMember, refused, "refused " + m->path + ": " + refusal->why);
                    continue;
                }
                if (outcome != result::Ok)
                    continue;
                const std::string destination = destinationOf(m->path, command.destination);
                try {
                    if (m->isDirectory())
                        extractor.folder(*m, destination);
                    else
                        extractor.file(reader, *m, destination);
                } catch (const IoError& e) {
                    fail(result::ExtractFailed, {FailureKind::MemberNotWritten, destination, e.error()},
                        std::string("cannot extract ") + m->path + ": " + e.what());
                }
            }
        });
    } catch (const CommandError& e) {
        throw CommandError(e.code(), e.failure(), std::string(e.what()) + " (nothing was extracted)");
    }
    // A name asked for and not there is a typing mistake as often as not (a
    // destination folder that does not exist, a misspelt member): nothing is
    // extracted rather than less than was asked for.
    for (const std::string& name : command.files)
        if (std::none_of(taken.begin(), taken.end(), [&](const std::string& path) { return covers(name, path); }))
            fail(result::MemberNotFound, {FailureKind::MemberNotInArchive, name}, "not in the archive: " + name);
    if (outcome == result::Ok && !extractor.flush())
        outcome = result::ExtractFailed;
    if (outcome != result::Ok) {
        log.error("nothing was extracted: the archive is restored whole or not at all");
        return outcome;
    }
    if (!extractor.putInPlace())
        outcome = result::ExtractFailed;
    extractor.finishFolders();
    return outcome;
}

}  // namespace unlha
