#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "unlha/command/CommandError.h"
#include "unlha/command/Files.h"
#include "unlha/command/MemberPath.h"
#include "unlha/command/Operations.h"
#include "unlha/command/ResultCode.h"

namespace unlha {
namespace {

// Whether a file name from the command line is the member or a folder above it.
bool covers(const std::string& name, const std::string& memberPath) {
    std::string folder = name;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return memberPath == folder || memberPath.compare(0, folder.size() + 1, folder + "/") == 0;
}

// With file names after the archive, only the members they name, or the
// members below a folder they name, are taken.
bool selected(const Member& m, const std::vector<std::string>& fileNames) {
    if (fileNames.empty()) return true;
    for (const std::string& name : fileNames)
        if (covers(name, m.path)) return true;
    return false;
}

mode_t fileMode(const Member& m) {
    if (m.unixMode) return *m.unixMode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return (m.isDirectory() ? 0777 : 0666) & ~mask;
}

void setTimesAndMode(int fd, const std::string& path, const Member& m) {
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(m.mtime), 0}};
    if (::fchmod(fd, fileMode(m)) != 0 || ::futimens(fd, times) != 0)
        throw IoError("cannot set the time and permissions of " + path + ": " + systemError(errno));
}

constexpr std::uint64_t kEarlyWriteBack = 64 * 1024;

struct Folder {
    std::string path;
    Member member;
};

// A member decoded into a temporary file beside its destination, not yet in
// place.
struct Decoded {
    std::unique_ptr<TemporaryFile> file;
    std::string destination;
    bool replaces;  // a file was there before
};

// Extraction in two steps, so that a damaged archive changes no live file:
// every member is first decoded into a temporary file beside its
// destination, its CRC checked; only when the whole archive has read well
// are they renamed over their destinations. A file that replaces another is
// flushed to disk first, so that a crash never leaves an incomplete file in
// place of a whole one; a new file has nothing to lose, and is left to the
// system's own writing.
class Extractor {
public:
    Extractor(Log& log, const Progress& progress) : log_(log), progress_(progress) {}
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;
    // Extraction cut short leaves nothing behind: the temporary files go with
    // decoded_, and the folders made for them are removed if empty.
    ~Extractor() {
        decoded_.clear();
        if (!placed_)
            for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
    }

    void file(ArchiveReader& reader, const Member& m, const std::string& destination) {
        const std::string folder = folderOf(destination);
        makeFolders(folder, madeFolders_);
        auto temporary = std::make_unique<TemporaryFile>(folder);
        DescriptorSink sink(temporary->descriptor());
        const auto report = progress_.forMember(m.path);
        const std::uint64_t total = m.originalSize;
        try {
            reader.extract(sink, [&](std::uint64_t done) { if (report) report(done, total); });
        } catch (const CrcError& e) {
            throw CommandError(result::CrcError, e.what());
        }
        if (sink.failure() != 0) throw IoError("cannot write " + temporary->path() + ": " + systemError(sink.failure()));
        setTimesAndMode(temporary->descriptor(), destination, m);
        struct stat st;
        const bool replaces = ::lstat(destination.c_str(), &st) == 0;
        // A large file to be flushed starts for the disk at once, while the
        // next members are decoded; for a small one, starting costs more than
        // the batched flush later.
        if (replaces && m.originalSize >= kEarlyWriteBack) startWriteBack(temporary->descriptor());
        temporary->close();
        decoded_.push_back({std::move(temporary), destination, replaces});
    }

    void folder(const Member& m, const std::string& destination) {
        makeFolders(destination, madeFolders_);
        folders_.push_back({destination, m});
    }

    // Flushes the files that replace others to disk, renames each decoded
    // file over its destination, then flushes once each folder where a file
    // was replaced. A file whose data did not reach the disk is not put in
    // place. Returns whether every file was.
    bool putInPlace() {
        placed_ = true;
        std::vector<std::string> paths;
        for (const Decoded& d : decoded_)
            if (d.replaces) paths.push_back(d.file->path());
        const std::vector<std::string> flushErrors = syncFiles(paths);
        std::size_t flushed = 0;  // replacing files met so far
        bool allPlaced = true;
        std::vector<std::string> changed;
        for (const Decoded& d : decoded_) {
            try {
                if (d.replaces) {
                    const std::string& error = flushErrors[flushed++];
                    if (!error.empty()) throw IoError(error);
                }
                d.file->moveTo(d.destination);
                log_.info("extracted: " + d.destination);
                const std::string folder = folderOf(d.destination);
                if (d.replaces && std::find(changed.begin(), changed.end(), folder) == changed.end())
                    changed.push_back(folder);
            } catch (const IoError& e) {
                log_.error(std::string("not extracted: ") + d.destination + ": " + e.what());
                allPlaced = false;
            }
        }
        for (const std::string& folder : changed) {
            try {
                syncFolder(folder);
            } catch (const IoError& e) {
                // The files are in place and whole, only not yet safe from a crash.
                log_.warning(e.what());
            }
        }
        decoded_.clear();
        return allPlaced;
    }

    // Folders get their times and permissions last: writing into a folder
    // changes its time, and a folder without write permission takes no files.
    void finishFolders() {
        for (const Folder& f : folders_) log_.info("extracted: " + f.path);
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
            const int fd = ::open(it->path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            try {
                if (fd < 0) throw IoError("cannot open folder " + it->path + ": " + systemError(errno));
                setTimesAndMode(fd, it->path, it->member);
            } catch (const IoError& e) {
                log_.warning(e.what());
            }
            if (fd >= 0) ::close(fd);
        }
    }

private:
    Log& log_;
    const Progress& progress_;
    std::vector<Decoded> decoded_;
    std::vector<Folder> folders_;
    std::vector<std::string> madeFolders_;
    bool placed_ = false;
};

}  // namespace

int extract(const Command& command, Log& log, const Progress& progress) {
    const std::string archivePath = archiveToRead(command.archive);
    struct stat st;
    if (::stat(archivePath.c_str(), &st) != 0)
        throw CommandError(result::ArchiveNotFound, "cannot open the archive " + archivePath + ": " + systemError(errno));

    int outcome = result::Ok;
    std::vector<std::string> taken;
    Extractor extractor(log, progress);
    try {
        endingWith(result::ArchiveNotReadable, "cannot read the archive " + archivePath, [&] {
            ArchiveReader reader(archivePath);
            while (const Member* m = reader.next()) {
                if (!selected(*m, command.files)) continue;
                taken.push_back(m->path);
                if (const auto why = refusalReason(*m)) {
                    log.error("refused " + m->path + ": " + *why);
                    if (outcome == result::Ok) outcome = result::UnsafeMember;
                    continue;
                }
                const std::string destination = destinationOf(m->path, command.destination);
                try {
                    if (m->isDirectory()) extractor.folder(*m, destination);
                    else extractor.file(reader, *m, destination);
                } catch (const IoError& e) {
                    log.error(std::string("not extracted: ") + m->path + ": " + e.what());
                    if (outcome == result::Ok) outcome = result::ExtractFailed;
                }
            }
        });
    } catch (const CommandError& e) {
        throw CommandError(e.code(), std::string(e.what()) + " (nothing was extracted)");
    }
    if (!extractor.putInPlace() && outcome == result::Ok) outcome = result::ExtractFailed;
    extractor.finishFolders();
    for (const std::string& name : command.files)
        if (std::none_of(taken.begin(), taken.end(), [&](const std::string& path) { return covers(name, path); }))
            log.warning("not in the archive: " + name);
    return outcome;
}

}  // namespace unlha
