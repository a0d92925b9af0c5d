/*
 * Carries out the list and test commands, both reading an archive without changing it. list prints
 * one fixed-column row per member plus a totals row. A read error with no member yet read becomes
 * a CommandError, and a later one is reported as damage after the totals. test decodes each
 * non-folder member into a discarding sink. A CRC mismatch there is logged and test goes on with
 * the next member; other errors go to endingWith with the unreadable-archive result.
 */
#include <cstdio>
#include <ctime>
#include <optional>

#include "unlha/command/ArchiveToRead.h"
#include "unlha/command/CommandError.h"
#include "unlha/command/Files.h"
#include "unlha/command/Operations.h"
#include "unlha/command/ResultCode.h"
#include "unlha/io/Memory.h"

// l and t: they read an archive and change nothing.
namespace unlha {
namespace {

std::string localTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    char text[32] = "";
    // If the time cannot be broken down, the text stays empty and the time column is blank.
    if (::localtime_r(&t, &parts))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string ratio(std::uint64_t packed, std::uint64_t original)
{
    // A zero original size has no ratio; the dash text keeps the column 7 wide.
    if (original == 0)
        return "    -  ";
    char text[16];
    // Packed 250 of 1000 gives "  25.0%", which fills the 7-character ratio column exactly.
    std::snprintf(text, sizeof text, "%6.1f%%", 100.0 * static_cast<double>(packed) / static_cast<double>(original));
    return text;
}

std::string row(const std::string& size, const std::string& packed, const std::string& ratioText,
    const std::string& method, const std::string& time, const std::string& name)
{
    char text[96];
    // The fields take 12+1+12+1+7+1+5+1+19+1 = 60 characters, so the name starts at column 61.
    std::snprintf(text, sizeof text, "%12s %12s %7s %-5s %-19s ", size.c_str(), packed.c_str(), ratioText.c_str(),
        method.c_str(), time.c_str());
    return text + name;
}

// Under the name column of row().
const std::string CommentIndent(61, ' ');

void sayWhereFound(const ArchiveReader& reader, Log& log)
{
    // A non-zero offset means bytes came before the archive proper, as in a self-extracting
    // program.
    if (reader.archiveOffset() > 0)
        log.info("the archive begins at byte " + std::to_string(reader.archiveOffset()) +
            ", after a self-extracting program");
}

}  // namespace

// A damaged or cut archive is listed as far as it reads, with its totals,
// and then said to be damaged.
int list(const Command& command, Log& log)
{
    const std::string path = regularArchiveToRead(command.archive);
    std::uint64_t members = 0, size = 0, packed = 0;
    std::optional<Failure> damage;
    std::string damageText;
    try {
        ArchiveReader reader(path, ArchiveStart::FoundInside);
        sayWhereFound(reader, log);
        log.info(row("size", "packed", "ratio", "meth", "time", "name"));
        while (const Member* m = reader.next()) {
            log.info(row(std::to_string(m->originalSize), std::to_string(m->packedSize),
                ratio(m->packedSize, m->originalSize), m->methodId, m->mtimeKnown ? localTime(m->mtime) : "", m->path));
            if (!m->comment.empty())
                log.info(CommentIndent + "comment: " + m->comment);
            ++members;
            size += m->originalSize;
            packed += m->packedSize;
        }
    } catch (const Error& e) {
        const Failure failure = withCause({FailureKind::ArchiveUnreadable, path}, e);
        // An archive that fails before its first member is unreadable as a whole; one that fails
        // later still has its members listed.
        if (members == 0)
            throw CommandError(
                result::ArchiveNotReadable, failure, "cannot read the archive " + path + ": " + e.what());
        damage = failure;
        damageText = e.what();
    }
    // The totals row is printed in both cases, counting only the members read before any damage.
    log.info(row(std::to_string(size), std::to_string(packed), ratio(packed, size), "", "",
        std::to_string(members) + (members == 1 ? " member" : " members")));
    if (!damage)
        return result::Ok;
    log.fail(*damage, "the archive " + path + " is damaged after these members: " + damageText);
    return result::ArchiveNotReadable;
}

int test(const Command& command, Log& log, const Progress& progress)
{
    const std::string path = regularArchiveToRead(command.archive);
    int outcome = result::Ok;
    const Failure unreadable{FailureKind::ArchiveUnreadable, path};
    endingWith(result::ArchiveNotReadable, unreadable, "cannot read the archive " + path, [&] {
        ArchiveReader reader(path, ArchiveStart::FoundInside);
        sayWhereFound(reader, log);
        while (const Member* m = reader.next()) {
            // Folders carry no data to check, so they pass without decoding.
            if (m->isDirectory()) {
                log.info("OK     " + m->path);
                continue;
            }
            NullSink discard;
            const auto report = progress.forMember(m->path);
            const std::uint64_t total = m->originalSize;
            try {
                // The decoded bytes are discarded; only the check inside extract() matters, with
                // progress reported when the callback is non-empty.
                reader.extract(discard, [&](std::uint64_t done) {
                    if (report)
                        report(done, total);
                });
                log.info("OK     " + m->path);
            } catch (const CrcError& e) {
                log.fail({FailureKind::MemberCorrupt, e.member()}, e.what());
                // A bad member marks the outcome but the loop goes on, so every later member is
                // still tested.
                outcome = result::CrcError;
            }
        }
    });
    if (outcome == result::Ok)
        log.info("all members are intact");
    return outcome;
}

}  // namespace unlha
