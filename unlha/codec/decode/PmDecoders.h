#pragma once
#include <cstdint>

#include "unlha/io/Stream.h"

// Decoders of PMarc's methods, which this archiver only reads. Each takes
// exactly the member's packed bytes, makes exactly originalSize bytes and
// throws FormatError on a damaged or truncated stream.
namespace unlha {

void decodePm1(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);
void decodePm2(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);

}  // namespace unlha
