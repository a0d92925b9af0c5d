#pragma once
#include <cstdint>
#include <optional>

#include "unlha/io/File.h"

namespace unlha {

// Whether the bytes at `at` could begin a member header: a method id
// "-l??-" or "-p??-" at 2 and a header level of 0 to 3 at 20.
bool looksLikeHeader(const std::uint8_t* at);

// A self-extracting archive is a program (MS-DOS .exe or .com, Windows,
// Human68K .x, Atari .tos) with the archive after it. Finds the archive in
// the first `limit` bytes of `file`: the first offset where a whole header
// reads (its checksum or header CRC right), its data lies within the file,
// and what follows is another such header or the end marker. Method names
// in the program's own text fail those checks. After the name of Amiga's
// LhASFX, whose program holds a small archive of its own, the archive after
// that one. Nothing when there is none. The prefix is read once; at most 64
// candidates are checked in the file beyond it.
std::optional<std::uint64_t> findEmbeddedArchive(InputFile& file, std::uint64_t limit);

}  // namespace unlha
