#pragma once
#include <cstdint>

#include "unlha/codec/Method.h"
#include "unlha/io/Stream.h"

namespace unlha {

// Every decoder below has one contract: `packed` yields exactly the member's
// packed bytes (packedSize of them); exactly originalSize bytes go to `out`.
// A decoder throws FormatError on a corrupt or truncated stream, never reads
// past packedSize and never writes more than originalSize bytes.

// Decodes a member of any method whose data is coded (not stored, not a
// folder), choosing the decoder by the method's row in lh::MethodFormats.
void decode(Method method, ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);

// -lh5-/-lh6-/-lh7-.
void decodeLh(Method method, ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);
// PMarc's -pm1- and -pm2-.
void decodePm1(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);
void decodePm2(ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize);

}  // namespace unlha
