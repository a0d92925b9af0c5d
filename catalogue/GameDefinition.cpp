#include "catalogue/GameDefinition.h"

#include "platform/Error.h"
#include "platform/LineFile.h"
#include "platform/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace vesk {

namespace {

constexpr std::string_view Header = "GSP-DATA";
constexpr std::string_view EndMarker = "#EOF";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool isEndMarker(std::string_view line)
{
    return line.starts_with(EndMarker);
}

bool isSkipped(std::string_view line)
{
    return line.empty() || line.front() == ';';
}

// Whether the check file is there: it must open for reading, and is closed at
// once. A folder does not count as a file, and a named pipe must not block
// the reader waiting for a writer.
bool opensForReading(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info { };
    const bool isFile = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    close(fd);
    return isFile;
}

// Takes lines from `next` on, setting `field` to each one, until a line is
// neither skipped nor an end marker. False when an end marker comes first.
bool takeField(const LineFile& lines, std::size_t& next, std::string& field)
{
    for (;;) {
        const std::string& line = lines.line(next++);
        field = line;
        if (isEndMarker(line))
            return false;
        if (!isSkipped(line))
            return true;
    }
}

DefinitionReading wrongHeader(const std::string& line)
{
    if (line.starts_with(ByteOrderMark) && line.substr(ByteOrderMark.size()) == Header)
        return {DefinitionState::NotADefinition, "先頭にバイト順マーク（BOM）があります"};
    return {DefinitionState::NotADefinition, "1 行目が「GSP-DATA」ではありません"};
}

// The reader's rules on lines already loaded. Raises the list-index error
// when the lines end before it stops.
DefinitionReading readLines(
    const LineFile& lines, GameEntry& entry, PlaceholderExpander& placeholders, CheckFileRule check)
{
    std::size_t next = 0;
    if (lines.line(next) != Header)
        return wrongHeader(lines.line(next));
    ++next;
    const DefinitionReading noEntry{
        DefinitionState::NoEntry, "タイトル・フォルダ・確認ファイルの行より前に「#EOF」があります"};
    if (!takeField(lines, next, entry.Title))
        return noEntry;
    std::string folderLine;
    const bool hasFolder = takeField(lines, next, folderLine);
    // The folder as written until it is expanded, so that a rejected file
    // leaves what the reader took.
    entry.Folder = folderLine + std::string(PathSeparator);
    if (!hasFolder)
        return noEntry;
    const Expansion folder = placeholders.expand(folderLine);
    if (!folder.expanded())
        return {DefinitionState::Placeholder, "「" + folder.placeholder + "」: " + folder.reason};
    entry.Folder = folder.text + std::string(PathSeparator);
    if (!takeField(lines, next, entry.CheckFile))
        return noEntry;
    if (check == CheckFileRule::MustOpen && !opensForReading(entry.Folder + entry.CheckFile))
        return {DefinitionState::NotInstalled, entry.Folder + entry.CheckFile};

    entry.FileLines.clear();
    for (;;) {
        const std::string& line = lines.line(next++);
        if (isEndMarker(line))
            return {};
        if (!isSkipped(line))
            entry.FileLines.push_back(line);
    }
}

}  // namespace

DefinitionReading examineDefinition(
    const std::string& fileName, GameEntry& entry, PlaceholderExpander& placeholders, CheckFileRule check)
{
    LineFile lines;
    try {
        // Definitions written on Windows are often in code page 932; their
        // titles, folders and file names are taken in the program's UTF-8.
        lines = LineFile::load(fileName).toUtf8();
    } catch (const Error& error) {
        return {DefinitionState::Unreadable, error.what()};
    }
    try {
        return readLines(lines, entry, placeholders, check);
    } catch (const Error& error) {
        return {DefinitionState::EndsEarly, error.what()};
    }
}

bool readGameDefinition(
    const std::string& fileName, GameEntry& entry, PlaceholderExpander& placeholders, CheckFileRule check)
{
    const DefinitionReading reading = examineDefinition(fileName, entry, placeholders, check);
    if (reading.failed())
        throw Error(reading.detail);
    return reading.state == DefinitionState::Listed;
}

}  // namespace vesk
