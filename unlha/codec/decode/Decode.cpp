#include "unlha/Error.h"
#include "unlha/codec/Decoder.h"
#include "unlha/codec/LhFormat.h"

namespace unlha {

void decode(Method method, ByteSource& packed, std::uint64_t packedSize, ByteSink& out, std::uint64_t originalSize)
{
    switch (lh::formatOf(method).coding) {
        case lh::Coding::Lh: return decodeLh(method, packed, packedSize, out, originalSize);
        case lh::Coding::Pm1: return decodePm1(packed, packedSize, out, originalSize);
        case lh::Coding::Pm2: return decodePm2(packed, packedSize, out, originalSize);
        case lh::Coding::Stored:
        case lh::Coding::None: break;
    }
    throw FormatError("not a coded method: " + std::string(methodId(method)));
}

}  // namespace unlha
