/*
 * Each function looks up the method's row in lh::MethodFormats. methodFromId instead scans the
 * rows in order and returns the first one whose id matches.
 */
#include "unlha/codec/Method.h"

#include "unlha/codec/LhFormat.h"

namespace unlha {

std::string_view methodId(Method m)
{
    return lh::formatOf(m).id;
}

std::optional<Method> methodFromId(std::string_view id)
{
    for (const lh::MethodFormat& f : lh::MethodFormats) {
        if (f.id == id)
            return f.method;
    }
    return std::nullopt;
}

int dictionaryBits(Method m)
{
    return lh::formatOf(m).dictionaryBits;
}

bool isStored(Method m)
{
    return lh::formatOf(m).stream == lh::Stream::Stored;
}

}  // namespace unlha
