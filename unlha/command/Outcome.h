#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "unlha/Error.h"
#include "unlha/command/ResultCode.h"

// What a command did, as facts for a program that drives the archiver: the
// same facts its log lines are written from.
namespace unlha {

// What went wrong. Each kind names what `Failure::path` is.
enum class FailureKind {
    BadCommandLine,         // unknown command or switch, no archive named (no path)
    ArchiveMissing,         // the archive to read is not there
    ArchiveNotAFile,        // a folder, FIFO or device stands where the archive is
    ArchiveUnreadable,      // the archive could not be opened or read
    ArchiveDamaged,         // the archive's bytes are not LZH (see `damage`)
    MemberCorrupt,          // a member's data does not match its CRC (path: the member)
    ArchiveNotWritten,      // the new archive could not be written or put in place
    NothingToPack,          // a or u found no file, and there was no archive (path: the archive)
    SourceUnreadable,       // a file to pack exists but could not be read or listed
    SourceNotAFile,         // a file to pack turned into something else while it was read
    SourceKeptChanging,     // a file to pack changed during every reading
    MemberNotWritten,       // a member could not be written to its destination (path: the destination)
    MemberUnnamed,          // refused: a member without a name (path: as stored)
    MemberClimbsOut,        // refused: a member whose path has a ".." component
    MemberNotFileOrFolder,  // refused: a symbolic link, a device, a FIFO
    MemberNotInArchive,     // x named a member the archive does not hold (path: the name)
    NoRoom,                 // x: the members do not fit on their disk (path: a folder on it)
    Internal,               // anything else: out of memory, a fault of the archiver
};

struct Failure {
    Failure(FailureKind failureKind = FailureKind::Internal, std::string failurePath = {}, int systemError = 0)
        : kind(failureKind), path(std::move(failurePath)), error(systemError)
    {
    }

    FailureKind kind;
    std::string path;  // empty when the kind has no path
    int error;         // the system's error number, when the system gave one
    std::optional<Damage> damage;
};

enum class MemberStatus {
    Packed,    // packed from a file or folder, new in the archive
    Replaced,  // packed from a file or folder over the member of its path
    Kept,      // the old archive's member, its compressed bytes copied
    Removed,   // the old archive's member, dropped: a file or folder packed now takes its path
};

struct PackedMember {
    std::string path;  // as stored
    MemberStatus status;
};

// A save that a backup stored, and that may be torn: the player is told.
enum class WarningKind {
    StillChanging,  // still being written when it was read
    Emptied,        // stored empty over a non-empty member
    Shrunk,         // stored at less than half the size of its member
};

struct SaveWarning {
    WarningKind kind;
    std::string path;          // the file as named on disk
    std::uint64_t before = 0;  // Emptied, Shrunk: the member's size
    std::uint64_t now = 0;     // the size stored
};

// Empty when no new archive was put in place (a failure, or nothing newer).
struct PackOutcome {
    // The members of the new archive in their order, the removed ones where
    // they stood in the old one.
    std::vector<PackedMember> members;
    // Whether the archive holds another save state than before: it is new, a
    // member came or went, or a replaced member differs in size, CRC, time or
    // permissions. A file packed again as it was changes nothing.
    bool archiveChanged = false;
    std::vector<SaveWarning> warnings;  // in the order the files were read
};

struct ExtractionOutcome {
    std::vector<std::string> placed;  // files and folders put in place, as written
    std::vector<Failure> refusals;    // members refused for safety, in archive order
};

struct Outcome {
    int code = result::Ok;
    std::vector<Failure> failures;  // in the order met
    PackOutcome pack;               // a and u
    ExtractionOutcome extraction;   // x
};

// The failure of `base`'s subject completed by what the archiver error that
// caused it knows: a damaged archive's kind of damage, the member whose CRC
// failed, the system's error number.
Failure withCause(Failure base, const Error& cause);

}  // namespace unlha
