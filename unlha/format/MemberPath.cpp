/*
 * Converts member paths between the '/'-separated form used here and the forms headers store.
 * splitMemberPath checks a path for writing and splits it into folder and name; folderToField and
 * folderFromField map the folder to and from extended header 0x02; the level-0 pair swaps '\' and
 * '/'. The readers first test whether a field is UTF-8. If it is not, they treat it as Shift-JIS
 * and keep each lead byte with the byte after it, so a second byte equal to '\' or a letter is
 * neither split nor changed.
 */
#include "unlha/format/MemberPath.h"

#include "unlha/Error.h"

namespace unlha {

namespace {

constexpr char FieldSeparator = '\xFF';

// UTF-8 apart from 0xFF bytes, which some writers use as separators.
bool isUtf8Path(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80 || c == 0xFF) {
            ++i;
            continue;
        }
        // The lead byte gives the count of continuation bytes: 110xxxxx one, 1110xxxx two,
        // 11110xxx three. A stray continuation byte, or anything higher, gives 0 and fails.
        std::size_t extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
        // A character cut short by the end fails: for a lone 0xC3 as the last byte, i + 1 equals
        // the size.
        if (extra == 0 || i + extra >= s.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

bool isShiftJisLead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Calls `letter` with each byte that is a character of its own: every byte
// of a UTF-8 path, and outside Shift-JIS pairs of any other.
template <typename Visit> void forEachSingleByte(std::string_view s, Visit&& letter)
{
    const bool utf8 = isUtf8Path(s);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A lead byte in the last position has no partner and is visited alone.
        if (!utf8 && isShiftJisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        letter(i);
    }
}

}  // namespace

SplitPath splitMemberPath(std::string_view path, bool isFolder)
{
    auto invalid = [&](const char* why) {
        std::string message = "invalid member path \"";
        message.append(path).append("\": ").append(why);
        return Error(message);
    };
    if (path.empty())
        throw invalid("empty");
    if (path.find('\0') != std::string_view::npos || path.find(FieldSeparator) != std::string_view::npos) {
        throw invalid("forbidden byte");
    }
    // The trailing '/' must match the kind: "a/" passes only as a folder, "a" only as a file.
    if (isFolder != (path.back() == '/'))
        throw invalid(isFolder ? "a folder must end in '/'" : "a file must not end in '/'");
    std::string_view body = path;
    if (body.front() == '/')
        body.remove_prefix(1);
    if (isFolder)
        body.remove_suffix(1);
    if (body.empty() && !isFolder)
        throw invalid("no name");
    // Checked without the optional leading '/' and a folder's trailing one, so "/a/b" passes but
    // "a//b" and "//a" fail.
    if (!body.empty() && (body.front() == '/' || body.back() == '/' || body.find("//") != std::string_view::npos)) {
        throw invalid("empty component");
    }
    SplitPath split;
    if (isFolder) {
        // A folder keeps its whole path, slashes included, and an empty name.
        split.folder = std::string(path);
        return split;
    }
    std::size_t cut = path.rfind('/');
    if (cut == std::string_view::npos) {
        split.name = std::string(path);
    } else {
        // The folder keeps its trailing '/': "/a/b.txt" gives "/a/" and "b.txt".
        split.folder = std::string(path.substr(0, cut + 1));
        split.name = std::string(path.substr(cut + 1));
    }
    return split;
}

std::string folderToField(std::string_view folder)
{
    std::string field(folder);
    for (char& c : field) {
        if (c == '/')
            c = FieldSeparator;
    }
    return field;
}

std::string folderFromField(std::string_view field)
{
    std::string folder;
    if (!field.empty() && field.front() == FieldSeparator)
        folder.push_back('/');
    std::size_t start = 0;
    // Running up to size inclusive handles the part after the last separator. Empty parts are
    // skipped and each kept one gets a '/', so 0xFF a 0xFF 0xFF b gives "/a/b/".
    while (start <= field.size()) {
        std::size_t end = field.find(FieldSeparator, start);
        if (end == std::string_view::npos)
            end = field.size();
        if (end > start) {
            folder.append(field.substr(start, end - start));
            folder.push_back('/');
        }
        start = end + 1;
    }
    return folder;
}

std::string pathToLevel0(std::string_view path)
{
    std::string field(path);
    for (char& c : field) {
        if (c == '/')
            c = '\\';
    }
    return field;
}

std::string pathFromLevel0(std::string_view field)
{
    bool utf8 = isUtf8Path(field);
    std::string path;
    path.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (!utf8 && isShiftJisLead(static_cast<unsigned char>(c)) && i + 1 < field.size()) {
            path.push_back(c);
            path.push_back(field[++i]);
            continue;
        }
        path.push_back(c == '\\' || c == FieldSeparator ? '/' : c);
    }
    return path;
}

std::string lowerCaseIfAllCapitals(std::string_view path)
{
    bool capitals = false, small = false;
    forEachSingleByte(path, [&](std::size_t i) {
        capitals = capitals || (path[i] >= 'A' && path[i] <= 'Z');
        small = small || (path[i] >= 'a' && path[i] <= 'z');
    });
    std::string lowered(path);
    // A path without letters, or with any small letter, comes back unchanged. The second pass
    // lowers bytes at the same indexes the first pass saw, leaving paired bytes alone.
    if (capitals && !small) {
        forEachSingleByte(path, [&](std::size_t i) {
            if (path[i] >= 'A' && path[i] <= 'Z')
                lowered[i] = static_cast<char>(path[i] - 'A' + 'a');
        });
    }
    return lowered;
}

}  // namespace unlha
