/*
 * Byte rules for code page 932 and UTF-8. isLeadByte and characterLength step over whole
 * characters, so findCharacter and lastDelimiter match only bytes that start a character, never
 * trail bytes. toDisplay decides how text reaches the screen: bytes that pass isValidUtf8 are read
 * as UTF-8, and anything else goes through cp932ToUtf8, which converts with iconv.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include <vector>

namespace vesk {

CodePage activeCodePage()
{
    return CodePage::Utf8;
}

bool isLeadByte(unsigned char byte, CodePage codePage)
{
    if (codePage == CodePage::Cp932)
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    return byte >= 0xC2 && byte <= 0xF4;
}

std::size_t characterLength(std::string_view text, std::size_t at, CodePage codePage)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    if (!isLeadByte(byte, codePage))
        return 1;
    std::size_t length = 2;
    if (codePage == CodePage::Utf8)
        length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    // Clamped to the bytes left, so a lead byte 0xE3 at the last index gives 1 and the scanning
    // loops cannot step past the end.
    return std::min(length, text.size() - at);
}

std::size_t findCharacter(std::string_view text, char byte, CodePage codePage)
{
    // Stepping by whole characters skips a code page 932 trail byte that equals `byte`, such as a
    // backslash.
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i, codePage))
        if (text[i] == byte)
            return i;
    return std::string_view::npos;
}

std::size_t lastDelimiter(std::string_view text, std::string_view delimiters, CodePage codePage)
{
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); i += characterLength(text, i, codePage))
        if (delimiters.find(text[i]) != std::string_view::npos)
            found = i;
    return found;
}

std::string asciiLower(std::string_view text)
{
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

std::string cp932ToUtf8(std::string_view bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // If iconv cannot convert from CP932, the bytes come back unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(bytes);
    std::string out;
    // Room for three output bytes per input byte plus slack; if iconv still runs out (E2BIG), the
    // loop keeps what was written and calls again.
    std::vector<char> buffer(bytes.size() * 3 + 4);
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), outPtr);
        // On any other failure, such as an invalid or cut-off sequence, the replacement bytes are
        // appended and one input byte is skipped, so a bad byte cannot stall the loop.
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

bool isValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        char32_t code = lead;
        if (lead >= 0x80) {
            if (lead < 0xC2 || lead > 0xF4)
                return false;
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            if (i + length > bytes.size())
                return false;
            // Keeps the payload bits of the lead byte: for length 3 the mask is 0x3F >> 2 = 0x0F,
            // so 0xE3 contributes 3.
            code = lead & (0x3F >> (length - 1));
            for (std::size_t k = 1; k < length; ++k) {
                const auto trail = static_cast<unsigned char>(bytes[i + k]);
                if ((trail & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (trail & 0x3F);
            }
            // Indexed by length. A code below the smallest value for its length is an overlong
            // form: E0 80 80 decodes to 0, which is below 0x800, and is rejected.
            const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
        }
        i += length;
    }
    return true;
}

QString toDisplay(std::string_view bytes)
{
    if (isValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::string text = cp932ToUtf8(bytes);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vesk
