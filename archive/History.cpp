#include "archive/History.h"

#include "archive/ArchiveMembers.h"
#include "archive/FailureReason.h"
#include "archive/HistoryName.h"
#include "platform/ReplaceFile.h"
#include "unlha/format/Archive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace vesk {

namespace {

std::string systemText(int error)
{
    return systemReason(error);
}

// A title "." or ".." would make the history folder the history folder
// itself or the backup folder, where trimming would remove other games'
// archives.
std::string lastName(const std::string& folder)
{
    return std::filesystem::path(folder).parent_path().filename().string();
}

bool outsideItsTitle(const std::string& folder)
{
    return lastName(folder) == "." || lastName(folder) == "..";
}

void makeFolder(const std::string& folder, const std::string& failure)
{
    if (outsideItsTitle(folder))
        throw HistoryError(failure + "（「" + lastName(folder) + "」は履歴フォルダの名前に使えません）");
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
        throw HistoryError(failure + "（履歴フォルダ「" + folder + "」を作れません：" +
            systemText(error ? error.value() : ENOTDIR) + "）");
}

bool linkUnsupported(int error)
{
    return error == EPERM || error == EXDEV || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

// Copies `from` to `name` in `folder` with the original's time and
// permissions, in one step once the data is on the disk: a cut-short copy
// never looks like a generation, and a killed one leaves nothing.
void copyAtomically(const std::string& from, const std::string& folder, const std::string& name)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        throw std::system_error(errno, std::system_category());
    const bool copied = replaceFileWith(folder, name, [in](int out) {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = write(out, buffer + done, static_cast<std::size_t>(got - done));
                if (put < 0 && errno != EINTR)
                    return false;
                done += std::max<ssize_t>(put, 0);
            }
        }
        struct stat info { };
        if (fstat(in, &info) != 0)
            return false;
        const timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
        return fchmod(out, info.st_mode & 07777) == 0 && futimens(out, times) == 0;
    });
    const int error = errno;
    close(in);
    if (!copied)
        throw std::system_error(error, std::system_category());
}

bool endsWithLzh(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".lzh";
}

// Whether two archives hold the same save state: both listed whole, the same
// members in the same order with the same paths, sizes, times, permissions
// and CRCs. An archive that cannot be listed is no copy of anything.
bool sameSaveState(const unlha::Listing& a, const unlha::Listing& b)
{
    if (a.outcome.code != unlha::result::Ok || b.outcome.code != unlha::result::Ok)
        return false;
    return std::equal(a.members.begin(), a.members.end(), b.members.begin(), b.members.end(),
        [](const unlha::ListedMember& x, const unlha::ListedMember& y) {
            return x.path == y.path && x.size == y.size && x.folder == y.folder && x.crc == y.crc &&
                x.mtime == y.mtime && x.mtimeNanoseconds == y.mtimeNanoseconds && x.unixMode == y.unixMode;
        });
}

// Whether two archives hold the same save state: the same members in the
// same order, with the same paths, sizes, times, permissions and CRCs, as
// their headers say. Raises the reader's error when one cannot be read.
bool sameState(const std::string& a, const std::string& b)
{
    unlha::ArchiveReader first(a);
    unlha::ArchiveReader second(b);
    for (;;) {
        const unlha::Member* x = first.next();
        const unlha::Member* y = second.next();
        if (!x || !y)
            return !x && !y;
        if (x->path != y->path || x->originalSize != y->originalSize || x->mtime != y->mtime ||
            x->mtimeNanoseconds != y->mtimeNanoseconds || x->crc != y->crc || x->isDirectory() != y->isDirectory() ||
            x->unixMode != y->unixMode)
            return false;
    }
}

// What the history holds already of the archive a backup is about to
// replace: a link of that very file (a backup killed before it settled), or
// a newest generation with the same members (a copy, or a backup that ran at
// the same moment). Empty when it holds neither.
struct AlreadyKept {
    std::string path;
    bool sameFile = false;
};

std::optional<AlreadyKept> alreadyKept(
    const std::string& historyFolder, const std::string& archivePath, const struct stat& archive)
{
    DIR* dir = opendir(historyFolder.c_str());
    if (!dir)
        return std::nullopt;
    std::string newest;
    std::optional<AlreadyKept> found;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info { };
        if (!isHistoryName(name) || !endsWithLzh(name) || lstat((historyFolder + name).c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        if (historyKindOf(name) != HistoryKind::Generation)
            continue;
        if (info.st_dev == archive.st_dev && info.st_ino == archive.st_ino) {
            found = AlreadyKept{historyFolder + name, true};
            break;
        }
        if (newest.empty() || historyAge(name) > historyAge(newest))
            newest = name;
    }
    closedir(dir);
    if (found || newest.empty())
        return found;
    try {
        if (sameState(historyFolder + newest, archivePath))
            return AlreadyKept{historyFolder + newest, false};
    } catch (const std::exception&) {
        // An archive that cannot be read is no copy of this one.
    }
    return std::nullopt;
}

const char* const GenerationFailure = "前回の書庫を履歴に残せません";
const char* const SafetyCopyFailure = "リストア前の控えを作れません";

}  // namespace

Generation::Generation(std::string archivePath, std::string historyFolder, int keep, LinkFile link)
    : archivePath_(std::move(archivePath)), historyFolder_(std::move(historyFolder)), keep_(keep)
{
    if (keep_ <= 0)
        return;
    struct stat archive { };
    if (stat(archivePath_.c_str(), &archive) != 0) {
        if (errno == ENOENT)
            return;
        throw HistoryError(std::string(GenerationFailure) + "（" + systemText(errno) + "）");
    }
    // Something else in the archive's place is no archive to keep; the
    // archiver reports it.
    if (!S_ISREG(archive.st_mode))
        return;
    makeFolder(historyFolder_, GenerationFailure);
    if (const auto kept = alreadyKept(historyFolder_, archivePath_, archive)) {
        // A link left behind is this backup's generation, dropped again if
        // nothing changes; an equal copy stays as it is, and none is added.
        if (kept->sameFile) {
            path_ = kept->path;
        }
        return;
    }
    const std::string path = unusedHistoryPath(historyFolder_, historyStamp(archive.st_mtim.tv_sec));
    const int linked = link ? link(archivePath_.c_str(), path.c_str()) : ::link(archivePath_.c_str(), path.c_str());
    if (linked != 0) {
        const int error = errno;
        if (!linkUnsupported(error))
            throw HistoryError(std::string(GenerationFailure) + "（" + systemText(error) + "）");
        try {
            copyAtomically(archivePath_, historyFolder_, std::filesystem::path(path).filename().string());
        } catch (const std::system_error& e) {
            throw HistoryError(std::string(GenerationFailure) + "（" + systemText(e.code().value()) + "）");
        }
    }
    path_ = path;
}

void Generation::settle(bool archiveChanged)
{
    if (keep_ <= 0)
        return;
    if (!path_.empty() && !archiveChanged && unlink(path_.c_str()) == 0)
        path_.clear();
    trimHistory(historyFolder_, keep_, path_.empty() ? std::vector<std::string>{} : std::vector{path_});
    // A backup that kept nothing leaves no empty folders behind; rmdir
    // removes only empty ones.
    const std::filesystem::path folder = std::filesystem::path(historyFolder_).parent_path();
    if (rmdir(folder.c_str()) == 0)
        rmdir(folder.parent_path().c_str());
}

SafetyCopy keepBeforeRestore(Archiver& archiver, const std::string& historyFolder,
    const std::vector<unlha::ListedMember>& members, std::time_t now, int keep)
{
    if (keep <= 0)
        return {};
    std::vector<std::string> live;
    for (const unlha::ListedMember& member : members) {
        if (member.folder)
            continue;
        const std::string path = restoredPath(member);
        struct stat info { };
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            std::find(live.begin(), live.end(), path) == live.end())
            live.push_back(path);
    }
    if (live.empty())
        return {};

    makeFolder(historyFolder, SafetyCopyFailure);
    const std::string copy = unusedHistoryPath(historyFolder, historyStamp(now) + " リストア前");
    std::string commandLine = "a -+ -x1 -n \"" + copy + "\"";
    for (const std::string& path : live) {
        // The archiver's command line cannot quote a double quote.
        if (path.find('"') != std::string::npos || copy.find('"') != std::string::npos)
            throw HistoryError(std::string(SafetyCopyFailure) + "（「" + path + "」の名前に \" があります）");
        commandLine += " \"" + path + "\"";
    }
    const unlha::Outcome outcome = archiver.run(commandLine, {});
    if (outcome.code != unlha::result::Ok)
        throw HistoryError(std::string(SafetyCopyFailure) + "（" + failureReason(outcome) + "）");
    // Restoring again and again over the same saves (retrying a fight) keeps
    // one copy of them, not one per restore.
    if (const std::string newest = newestSafetyCopy(historyFolder, copy);
        !newest.empty() && sameSaveState(archiver.members(newest), archiver.members(copy)) && unlink(copy.c_str()) == 0)
        return {newest, false};
    return {copy, true};
}

std::string newestSafetyCopy(const std::string& historyFolder, const std::string& except)
{
    DIR* dir = opendir(historyFolder.c_str());
    if (!dir)
        return {};
    std::string newest;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (historyKindOf(name) != HistoryKind::SafetyCopy || !endsWithLzh(name) || historyFolder + name == except)
            continue;
        if (newest.empty() || historyAge(name) > historyAge(newest))
            newest = name;
    }
    closedir(dir);
    return newest.empty() ? newest : historyFolder + newest;
}

void trimHistory(const std::string& historyFolder, int keep, const std::vector<std::string>& spared)
{
    if (outsideItsTitle(historyFolder))
        return;
    std::vector<std::pair<dev_t, ino_t>> sparedFiles;
    for (const std::string& path : spared) {
        struct stat info { };
        if (!path.empty() && stat(path.c_str(), &info) == 0)
            sparedFiles.emplace_back(info.st_dev, info.st_ino);
    }
    DIR* dir = opendir(historyFolder.c_str());
    if (!dir)
        return;
    struct Kept {
        std::string name;
        HistoryKind kind;
        bool spared;
    };
    std::vector<Kept> archives;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const HistoryKind kind = historyKindOf(name);
        struct stat info { };
        if ((kind != HistoryKind::Generation && kind != HistoryKind::SafetyCopy) || !endsWithLzh(name) ||
            lstat((historyFolder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        const bool isSpared =
            std::find(sparedFiles.begin(), sparedFiles.end(), std::pair{info.st_dev, info.st_ino}) != sparedFiles.end();
        archives.push_back({name, kind, isSpared});
    }
    closedir(dir);
    std::sort(archives.begin(), archives.end(),
        [](const Kept& a, const Kept& b) { return historyAge(a.name) > historyAge(b.name); });
    // Each kind is kept apart, so restores cannot push backups out; and the
    // newest generation stays whatever the number, as the one earlier state
    // of the saves that a backup left.
    for (const HistoryKind kind : {HistoryKind::Generation, HistoryKind::SafetyCopy}) {
        const int limit = kind == HistoryKind::Generation ? std::max(keep, 1) : keep;
        int kept = static_cast<int>(
            std::count_if(archives.begin(), archives.end(), [&](const Kept& a) { return a.kind == kind && a.spared; }));
        for (const Kept& archive : archives) {
            if (archive.kind != kind || archive.spared)
                continue;
            if (kept < limit)
                ++kept;
            else
                unlink((historyFolder + archive.name).c_str());
        }
    }
}

}  // namespace vesk
