/*
 * Turns a text file into lines. load reads it through readTextFile and raises an Error for each
 * failure, fromText does the splitting, and toUtf8 converts from code page 932 only when some line
 * is not valid UTF-8.
 */
#include "platform/LineFile.h"

#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/FileBytes.h"

#include <algorithm>

namespace vesk {

LineFile LineFile::load(const std::string& fileName)
{
    std::string text;
    switch (readTextFile(fileName, text)) {
        case TextFileRead::Read: return fromText(text);
        case TextFileRead::TooLarge: throw Error("ﾌｧｲﾙ " + fileName + " は大きすぎて開けません");
        default: throw Error("ﾌｧｲﾙ " + fileName + " は開けません");
    }
}

LineFile LineFile::fromText(const std::string& text)
{
    LineFile file;
    // find returns npos when there is no zero byte, and min turns that into the whole text.
    const std::string_view bytes(text.data(), std::min(text.find('\0'), text.size()));
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            file.lines_.emplace_back(bytes.substr(start));
            break;
        }
        file.lines_.emplace_back(bytes.substr(start, end - start));
        // CR LF is skipped as one break, and a lone CR or LF as one. "a\r\nb" gives "a" and "b",
        // and "a\n" gives only "a" because the loop then stops at the end.
        start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return file;
}

// Line breaks and the zero byte are never part of a double-byte character in
// either code page, so splitting before converting gives the same lines.
LineFile LineFile::toUtf8() const
{
    if (std::all_of(lines_.begin(), lines_.end(), [](const std::string& line) { return isValidUtf8(line); }))
        return *this;
    LineFile converted;
    for (const std::string& line : lines_)
        converted.lines_.push_back(cp932ToUtf8(line));
    return converted;
}

const std::string& LineFile::line(std::size_t index) const
{
    if (index >= lines_.size())
        throw Error("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています");
    return lines_[index];
}

}  // namespace vesk
