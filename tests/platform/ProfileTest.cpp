/*
 * Tests readProfileString and writeProfileString, which read and change one key of one section in
 * an INI-style file. Reading matches section and key names in any case and with blanks around
 * them, uses the first matching section only, and never creates the file. Writing changes the
 * key's line or adds one, and keeps every other line and the file's line breaks. The file is
 * replaced whole, so a failed write leaves it unchanged and leaves no temporary behind.
 */
#include "platform/Profile.h"
#include "platform/Error.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using vesk::readProfileString;
using vesk::writeProfileString;

TEST(Profile, ReadsValuesWithDefaults)
{
    TempFolder folder;
    const std::string ini = folder / "vesk.ini";
    // Each line is one case: a key before any section, a section name with blanks, a key with
    // blanks around it, an empty value, a comment, non-ASCII bytes, a value holding its own =, and
    // a second section of the same name.
    folder.write("vesk.ini",
        "ua=outside\n"
        "[other]\nua=other\n"
        "[ option ]\n"
        "  BACKUP =/b/ \n"
        "Dialog=\n"
        ";ua=comment\n"
        "odd\xff\x80=bytes\x01\n"
        "eq=a=b\n"
        "[option]\nua=second section\n");
    struct Case {
        const char* section;
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"OPTION", "Backup", "/b/ "},  // the value is kept as written, blanks too
        {"OPTION", "Dialog", ""},      // present but empty is not the default
        {"OPTION", "ua", "default"},   // a comment, another section and a later one do not count
        {"OPTION", "eq", "a=b"},
        {"option", "odd\xff\x80", "bytes\x01"},
        {"OPTION", "missing", "default"},
        {"none", "ua", "default"},
        {"other", "UA", "other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readProfileString(c.section, c.key, "default", ini), c.value) << c.section << "/" << c.key;
    // A missing file gives the default, and reading does not create it.
    EXPECT_EQ(readProfileString("OPTION", "ua", "default", folder / "absent.ini"), "default");
    EXPECT_FALSE(std::filesystem::exists(folder / "absent.ini"));
}

TEST(Profile, ReadsCrOnlyLinesAndCutsLongValues)
{
    TempFolder folder;
    const std::string ini = folder / "vesk.ini";
    // Lines end in CR alone, and the value is 5000 bytes long, of which only the first 1023 come
    // back.
    folder.write("vesk.ini", "[OPTION]\rua=u\rBackup=" + std::string(5000, 'x') + "\r");
    EXPECT_EQ(readProfileString("OPTION", "ua", "a", ini), "u");
    EXPECT_EQ(readProfileString("OPTION", "Backup", "", ini), std::string(1023, 'x'));
}

TEST(Profile, WriteCreatesFileSectionAndKeysInOrder)
{
    TempFolder folder;
    const std::string ini = folder / "vesk.ini";
    writeProfileString("OPTION", "Backup", "/p/backup/", ini);
    writeProfileString("OPTION", "ua", "a", ini);
    writeProfileString("OPTION", "Dialog", "", ini);
    // A new file gets LF line ends, and keys follow in the order they were written; an empty value
    // still writes its key.
    EXPECT_EQ(folder.read("vesk.ini"), "[OPTION]\nBackup=/p/backup/\nua=a\nDialog=\n");
}

TEST(Profile, WriteKeepsEveryOtherLine)
{
    TempFolder folder;
    const std::string ini = folder / "vesk.ini";
    folder.write("vesk.ini",
        "; my notes\r\n"
        "[Option]\r\n"
        "UA=x\r\n"
        " backup = old\r\n"
        "Extra=kept\r\n"
        "\r\n"
        "[Other]\r\n"
        "Backup=other");
    // A key that is there keeps its spelling and everything up to its "=".
    writeProfileString("OPTION", "ua", "a", ini);
    // A missing key goes after the section's last key, before the blank line. A missing section
    // goes at the end, using the file's CRLF breaks, and the last line, which had no break, gets
    // one.
    writeProfileString("OPTION", "Backup", "/new/", ini);
    writeProfileString("OPTION", "Dialog", "-n", ini);
    writeProfileString("Third", "k", "v", ini);
    EXPECT_EQ(folder.read("vesk.ini"),
        "; my notes\r\n"
        "[Option]\r\n"
        "UA=a\r\n"
        " backup =/new/\r\n"
        "Extra=kept\r\n"
        "Dialog=-n\r\n"
        "\r\n"
        "[Other]\r\n"
        "Backup=other\r\n"
        "[Third]\r\n"
        "k=v\r\n");
}

TEST(Profile, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    TempFolder folder;
    const std::string ini = folder / "vesk.ini";
    folder.write("vesk.ini", "[OPTION]\nua=u\n");
    // An unusual mode shows that the rewritten file keeps the old file's permissions.
    chmod(ini.c_str(), 0640);
    writeProfileString("OPTION", "ua", "a", ini);

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    // Only the settings file is left, so no temporary from the write remains.
    EXPECT_EQ(names, std::vector<std::string>{"vesk.ini"});
    struct stat info { };
    stat(ini.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(Profile, FailedWriteNamesTheFileAndChangesNothing)
{
    TempFolder folder;
    folder.write("readonly.ini", "[OPTION]\nua=u\n");
    chmod((folder / "readonly.ini").c_str(), 0444);
    std::filesystem::create_directory(folder / "folder.ini");

    // Three ways to fail: no write permission, a folder in the file's place, and a missing parent
    // folder; each one throws with the path in the text.
    for (const std::string& ini : {folder / "readonly.ini", folder / "folder.ini", folder / "missing/vesk.ini"}) {
        try {
            writeProfileString("OPTION", "ua", "a", ini);
            ADD_FAILURE() << "no error for " << ini;
        } catch (const vesk::Error& error) {
            EXPECT_EQ(std::string(error.what()), ini + " に書き込めません");
        }
    }
    EXPECT_EQ(folder.read("readonly.ini"), "[OPTION]\nua=u\n");
    // The read-only file and the folder are the only entries, so no failure left a temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST(Profile, WriteThroughALinkReplacesTheFileItPointsTo)
{
    TempFolder folder;
    folder.write("real/vesk.ini", "[OPTION]\nua=u\n");
    std::filesystem::create_symlink(folder / "real/vesk.ini", folder / "vesk.ini");
    writeProfileString("OPTION", "ua", "a", folder / "vesk.ini");
    // The link stays a link, and the file it points to gets the new text.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "vesk.ini"));
    EXPECT_EQ(folder.read("real/vesk.ini"), "[OPTION]\nua=a\n");
}
