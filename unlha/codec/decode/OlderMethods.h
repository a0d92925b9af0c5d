#pragma once
#include <cstdint>

#include "unlha/io/Stream.h"

// Decoders of the methods this archiver only reads. Each takes exactly the
// member's packed bytes, makes exactly originalSize bytes and throws
// FormatError on a damaged or truncated stream.
namespace unlha {

void decodeLh1(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);
void decodeLh2(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);
void decodeLh3(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);
void decodeLzs(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);
void decodeLz5(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);

}  // namespace unlha
