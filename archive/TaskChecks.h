#pragma once
#include "archive/ArchiveTask.h"

#include <optional>
#include <string>

namespace vesk {

// Checks a task must pass before its archiver command runs. Each gives the
// reason it refuses the task, or nothing when the task may go on.

// The archive path stands between double quotes, and the archiver's command
// line has no way to write a quote inside them: such a path would name
// another archive (and, on restore, unpack it over live saves). A "/" in the
// name would put the archive outside the backup folder.
std::optional<std::string> refuseUnsafeArchivePath(const ArchiveTask& task);

// The same rule on a game's title alone, for the definition report: a title
// a backup would refuse as its archive's name, and why.
std::optional<std::string> refuseTitle(const std::string& title);

// A backup runs only a packing command, "a" or "u" in any letter case: any
// other command word (a hand-written "x", say) would unpack the archive over
// the live saves or do something else nobody asked a backup for.
std::optional<std::string> refuseNonPackingCommand(const ArchiveTask& task);

}  // namespace vesk
