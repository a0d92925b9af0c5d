/*
 * Sends a compressed member to the decoder that matches the stream kind in its method's format
 * row. Stored and None kinds leave the switch and reach the method error below, so stored members
 * are not decoded here.
 */
#include "unlha/Error.h"
#include "unlha/codec/Decoder.h"
#include "unlha/codec/LhFormat.h"
#include "unlha/codec/decode/OlderMethods.h"
#include "unlha/codec/decode/PmDecoders.h"

namespace unlha {

void decode(Method method, ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize)
{
    using lh::Stream;
    switch (lh::formatOf(method).stream) {
        // The block decoder is the only one passed the method. Each other decoder serves exactly
        // one stream kind.
        case Stream::Blocks: return decodeLh(method, packed, packedSize, out, originalSize);
        case Stream::Adaptive: return decodeLh1(packed, packedSize, out, originalSize);
        case Stream::AdaptivePositions: return decodeLh2(packed, packedSize, out, originalSize);
        case Stream::StaticBlocks: return decodeLh3(packed, packedSize, out, originalSize);
        case Stream::LarcBits: return decodeLzs(packed, packedSize, out, originalSize);
        case Stream::LarcBytes: return decodeLz5(packed, packedSize, out, originalSize);
        case Stream::Pm1: return decodePm1(packed, packedSize, out, originalSize);
        case Stream::Pm2: return decodePm2(packed, packedSize, out, originalSize);
        case Stream::None:
        case Stream::Stored: break;
    }
    // Also reached for any stream value the switch does not list.
    throw FormatError(Damage::Method, "not a compressed method");
}

}  // namespace unlha
