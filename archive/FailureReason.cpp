#include "archive/FailureReason.h"

#include "unlha/command/ResultCode.h"

#include <array>
#include <utility>

namespace vesk {

namespace {

// The text of the log's first error line, without the "error: " before it
// and the note that nothing was extracted after it.
std::string firstError(const std::string& log)
{
    const std::string marker = "error: ";
    std::size_t start = log.rfind(marker, 0) == 0 ? 0 : log.find("\n" + marker);
    if (start == std::string::npos)
        return {};
    start = log.find(marker, start) + marker.size();
    std::string line = log.substr(start, log.find('\n', start) - start);
    const std::string note = " (nothing was extracted)";
    if (line.size() >= note.size() && line.compare(line.size() - note.size(), note.size(), note) == 0)
        line.resize(line.size() - note.size());
    return line;
}

bool startsWith(const std::string& text, const std::string& start)
{
    return text.rfind(start, 0) == 0;
}

}  // namespace

std::string systemReason(const std::string& cause)
{
    static const std::array<std::pair<const char*, const char*>, 9> Japanese{{
        {"Permission denied", "アクセスが拒否されました"},
        {"Operation not permitted", "許可されていません"},
        {"No such file or directory", "見つかりません"},
        {"No space left on device", "ディスクの空きが足りません"},
        {"Disk quota exceeded", "ディスクの割り当てを超えました"},
        {"Read-only file system", "読み取り専用です"},
        {"Is a directory", "同じ名前のフォルダがあります"},
        {"Not a directory", "途中の名前がフォルダではありません"},
        {"Input/output error", "読み書きのエラーです"},
    }};
    for (const auto& [english, japanese] : Japanese)
        if (cause == english)
            return japanese;
    return cause;
}

namespace {

// The system's reason, the text after the line's last ": ", in Japanese
// where it is one of the usual ones.
std::string systemCause(const std::string& line)
{
    const std::size_t colon = line.rfind(": ");
    if (colon == std::string::npos)
        return {};
    return systemReason(line.substr(colon + 2));
}

std::string withCause(const std::string& what, const std::string& cause)
{
    return cause.empty() ? what : what + "（" + cause + "）";
}

// The path between `prefix` and the ": " that ends it (the first one
// followed by `follower`, when given); empty when the line is not shaped so.
std::string pathAfter(const std::string& line, const std::string& prefix, const std::string& follower = {})
{
    if (!startsWith(line, prefix))
        return {};
    const std::size_t end = follower.empty() ? line.rfind(": ") : line.find(": " + follower, prefix.size());
    if (end == std::string::npos || end < prefix.size())
        return {};
    return line.substr(prefix.size(), end - prefix.size());
}

}  // namespace

std::vector<std::string> saveWarnings(const std::string& log)
{
    const std::string stillWritten = "warning: still being written when read: ";
    const std::string empty = "warning: stored empty over a non-empty member: ";
    const std::string shrunk = "warning: stored at less than half its former size: ";
    std::vector<std::string> warnings;
    std::size_t start = 0;
    for (std::size_t end; start < log.size(); start = end + 1) {
        end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        if (startsWith(line, stillWritten)) {
            warnings.push_back(line.substr(stillWritten.size()) + " は書き込みの途中で読まれた可能性があります");
        } else if (startsWith(line, empty)) {
            warnings.push_back(line.substr(empty.size()) + " が空のまま保存されました（前回は空ではありません）");
        } else if (startsWith(line, shrunk)) {
            // "<path> (<before> -> <now> bytes)"
            const std::string rest = line.substr(shrunk.size());
            const std::size_t open = rest.rfind(" (");
            const std::size_t arrow = rest.find(" -> ", open == std::string::npos ? 0 : open);
            if (open == std::string::npos || arrow == std::string::npos)
                continue;
            warnings.push_back(rest.substr(0, open) + " が前回の半分より小さく保存されました（" +
                rest.substr(open + 2, arrow - open - 2) + " → " +
                rest.substr(arrow + 4, rest.find(' ', arrow + 4) - arrow - 4) + " バイト）");
        }
    }
    return warnings;
}

std::string failureReason(int resultCode, const std::string& log)
{
    namespace result = unlha::result;
    const std::string line = firstError(log);
    switch (resultCode) {
        case result::BadCommandLine: return "コマンドラインが正しくありません";
        case result::ArchiveNotFound: return "アーカイブが見つかりません";
        case result::ArchiveNotReadable: {
            const std::string cause = systemCause(line);
            if (cause == "アクセスが拒否されました")
                return withCause("アーカイブを読み込めません", cause);
            return "アーカイブが壊れています";
        }
        case result::CrcError: {
            const std::string prefix = "CRC error in ";
            if (startsWith(line, prefix))
                return "アーカイブが壊れています（" + line.substr(prefix.size()) + " のCRCエラー）";
            return "アーカイブが壊れています（CRCエラー）";
        }
        case result::ArchiveNotWritable: {
            const std::string notAFile = " exists and is not a file";
            if (line.size() > notAFile.size() &&
                line.compare(line.size() - notAFile.size(), notAFile.size(), notAFile) == 0)
                return "アーカイブの場所にファイルでないものがあります";
            return withCause("アーカイブを書き込めません", systemCause(line));
        }
        case result::NothingToPack: return "圧縮するファイルがありません";
        case result::SourceNotReadable: {
            const std::string path = pathAfter(line, "cannot read ");
            return withCause(path.empty() ? "ファイルを読み込めません" : path + " を読み込めません", systemCause(line));
        }
        case result::ExtractFailed: {
            const std::string path = pathAfter(line, "not extracted: ", "cannot ");
            return withCause(path.empty() ? "ファイルを書き込めません" : path + " を書き込めません", systemCause(line));
        }
        case result::UnsafeMember: {
            const std::string path = pathAfter(line, "refused ");
            return path.empty() ? "安全でないファイルが含まれています"
                                : "安全でないファイルが含まれています（" + path + "）";
        }
        case result::MemberNotFound: return "指定したファイルがアーカイブにありません";
        case result::NoRoom: {
            const std::string folder = pathAfter(line, "not enough room on the disk of ");
            const std::size_t numbers = line.rfind(": ");
            const std::string figures = numbers == std::string::npos ? std::string() : line.substr(numbers + 2);
            const std::size_t needed = figures.find(" bytes needed, ");
            if (folder.empty() || needed == std::string::npos)
                return "ディスクの空きが足りません";
            const std::size_t free = needed + std::string(" bytes needed, ").size();
            return "ディスクの空きが足りません（" + folder + "：必要 " + figures.substr(0, needed) + " バイト、空き " +
                figures.substr(free, figures.find(' ', free) - free) + " バイト）";
        }
        default: return "アーカイブの処理に失敗しました（結果 " + std::to_string(resultCode) + "）";
    }
}

}  // namespace vesk
