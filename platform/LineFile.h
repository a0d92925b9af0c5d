#pragma once
#include <string>
#include <vector>

namespace vesk {

// A whole text file as lines: split at CR LF, a lone CR or a lone LF, the
// breaks not kept; a last line without a break counts, a break at the very
// end adds no empty line, and a zero byte ends the text.
class LineFile {
public:
    // Raises "ﾌｧｲﾙ <fileName> は開けません" when the file cannot be opened
    // or is not a regular file (a named pipe is never waited on), and
    // "ﾌｧｲﾙ <fileName> は大きすぎて開けません" above MaxTextFileSize.
    static LineFile load(const std::string& fileName);

    // Splits bytes already in memory by the same rules.
    static LineFile fromText(const std::string& text);

    // The same lines in UTF-8: unchanged when every line is valid UTF-8;
    // otherwise the text is taken as code page 932 and each line converted.
    LineFile toUtf8() const;

    std::size_t count() const { return lines_.size(); }

    // Raises "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています" past the last line.
    const std::string& line(std::size_t index) const;

private:
    std::vector<std::string> lines_;
};

}  // namespace vesk
