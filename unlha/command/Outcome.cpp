/*
 * Fills a failure's facts from the archiver error that caused it.
 */
#include "unlha/command/Outcome.h"

namespace unlha {

Failure withCause(Failure base, const Error& cause)
{
    // A format error or a CRC error changes the kind; an IoError adds only its error number; any
    // other error leaves the base as it is.
    if (const auto* damaged = dynamic_cast<const FormatError*>(&cause)) {
        base.kind = FailureKind::ArchiveDamaged;
        base.damage = damaged->damage();
    } else if (const auto* crc = dynamic_cast<const CrcError*>(&cause)) {
        base.kind = FailureKind::MemberCorrupt;
        base.path = crc->member();
    } else if (const auto* io = dynamic_cast<const IoError*>(&cause)) {
        base.error = io->error();
    }
    return base;
}

}  // namespace unlha
