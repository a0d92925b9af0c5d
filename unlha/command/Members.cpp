/*
 * Lists an archive's members from their headers alone, turning every thrown error into a result
 * code and failure facts in the outcome, with no members kept.
 */
#include "unlha/command/Members.h"

#include <exception>
#include <utility>

#include "unlha/command/ArchiveToRead.h"
#include "unlha/command/CommandError.h"
#include "unlha/format/Archive.h"

namespace unlha {

Listing listMembers(const std::string& name)
{
    Listing listing;
    // Clears the members so a failed listing never returns part of an archive.
    const auto fail = [&](int code, Failure failure) {
        listing.outcome.code = code;
        listing.outcome.failures.push_back(std::move(failure));
        listing.members.clear();
    };
    try {
        const std::string path = regularArchiveToRead(name);
        // Errors while opening or reading map to ArchiveNotReadable; CommandError comes from the
        // archive lookup, and any other exception counts as internal.
        try {
            ArchiveReader reader(path, ArchiveStart::FoundInside);
            while (const Member* m = reader.next())
                listing.members.push_back(
                    {m->path, m->originalSize, m->isDirectory(), m->crc, m->mtime, m->mtimeNanoseconds, m->unixMode});
        } catch (const Error& e) {
            fail(result::ArchiveNotReadable, withCause({FailureKind::ArchiveUnreadable, path}, e));
        }
    } catch (const CommandError& e) {
        fail(e.code(), e.failure());
    } catch (const std::exception&) {
        fail(result::InternalError, {FailureKind::Internal, name});
    }
    return listing;
}

}  // namespace unlha
