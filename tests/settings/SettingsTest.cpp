/*
 * Tests loadSettings and saveSettings, which read and write the Backup, ua and Dialog keys of the
 * OPTION section in vesk.ini inside a given folder. A History key is read as well but never
 * written. Loading fills in defaults for missing keys and leaves the file untouched. It also falls
 * back to the defaults when the file is not a small plain file. Saving follows the profile rules
 * and throws an Error naming the full path when it cannot write.
 */
#include "settings/Settings.h"

#include "platform/Error.h"
#include "platform/FileBytes.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using vesk::Settings;

TEST(Settings, LoadsKeysWithTheirDefaults)
{
    struct Case {
        const char* name;
        std::string file;   // empty: no settings file
        Settings expected;  // "<default>" stands for the default backup folder
    };
    // Backup defaults to backup/ inside the given folder, ua to a and Dialog to empty. An empty
    // Backup counts as missing, but an empty ua is kept. A value is cut to 1023 bytes, as in "/"
    // plus 1022 d, and a byte-order mark does not hide the first section.
    const Case cases[] = {
        {"no file", "", {"<default>", "a", ""}},
        {"no section", "Backup=/x/\nua=u\n", {"<default>", "a", ""}},
        {"empty Backup", "[OPTION]\nBackup=\n", {"<default>", "a", ""}},
        {"empty ua", "[OPTION]\nua=\n", {"<default>", "", ""}},
        {"hand-written values", "[option]\nBACKUP=/saves\nUA=x\ndialog=-q\n", {"/saves", "x", "-q"}},
        {"stored values", "[OPTION]\r\nBackup=/b/\r\nua=u\r\nDialog=-n\r\n", {"/b/", "u", "-n"}},
        {"CR-only lines", "[OPTION]\rBackup=/cr/\rua=u\r", {"/cr/", "u", ""}},
        {"long value", "[OPTION]\nBackup=/" + std::string(4999, 'd') + "\n", {"/" + std::string(1022, 'd'), "a", ""}},
        {"odd bytes", "[OPTION]\n\xff\xfe\x01\n=\x02\nua=\x83\x62\n", {"<default>", "\x83\x62", ""}},
        {"header behind a byte-order mark", "\xEF\xBB\xBF[OPTION]\nua=u\n", {"<default>", "u", ""}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        if (!c.file.empty())
            folder.write("vesk.ini", c.file);
        const Settings settings = vesk::loadSettings(folder.path());
        const std::string backup =
            c.expected.backupFolder == "<default>" ? folder / "backup/" : c.expected.backupFolder;
        EXPECT_EQ(settings.backupFolder, backup) << c.name;
        EXPECT_EQ(settings.archiveCommand, c.expected.archiveCommand) << c.name;
        EXPECT_EQ(settings.dialogSwitch, c.expected.dialogSwitch) << c.name;
        EXPECT_EQ(folder.read("vesk.ini"), c.file) << c.name << ": reading changed the file";
    }
}

TEST(Settings, SavesTheThreeKeysInOrderAndKeepsTheRest)
{
    TempFolder folder;
    // With no file to keep, the save writes the section and the three keys in the order Backup,
    // ua, Dialog.
    vesk::saveSettings({folder / "backup/", "a", ""}, folder.path());
    EXPECT_EQ(folder.read("vesk.ini"), "[OPTION]\nBackup=" + folder / "backup/" + "\nua=a\nDialog=\n");

    folder.write("vesk.ini", "[Window]\nLeft=10\n[OPTION]\nDialog=-n\nNote=mine\n");
    // The Window section and the extra Note key stay, Dialog is changed where it stands, and the
    // two missing keys follow the section's last line.
    vesk::saveSettings({"/b/", "u", ""}, folder.path());
    EXPECT_EQ(folder.read("vesk.ini"), "[Window]\nLeft=10\n[OPTION]\nDialog=\nNote=mine\nBackup=/b/\nua=u\n");

    const Settings back = vesk::loadSettings(folder.path());
    EXPECT_EQ(back.backupFolder, "/b/");
    EXPECT_EQ(back.archiveCommand, "u");
    EXPECT_EQ(back.dialogSwitch, "");
}

TEST(Settings, FailedSaveNamesTheFullPathAndWritesNothing)
{
    TempFolder folder;
    folder.write("vesk.ini", "[OPTION]\nBackup=/old/\nua=u\n");
    // A read-only file makes the save fail before anything is written, so the old values stay.
    chmod((folder / "vesk.ini").c_str(), 0444);
    try {
        vesk::saveSettings({"/new/", "a", "-n"}, folder.path());
        FAIL() << "no error";
    } catch (const vesk::Error& error) {
        EXPECT_EQ(std::string(error.what()), folder / "vesk.ini" + " に書き込めません");
    }
    EXPECT_EQ(folder.read("vesk.ini"), "[OPTION]\nBackup=/old/\nua=u\n");
}

TEST(Settings, ReadsTheHandWrittenHistoryKeyAndNeverWritesIt)
{
    // History is 5 when it is missing, empty, negative or followed by a blank; leading zeros are
    // accepted, and anything above 9999 is held at 9999.
    const std::pair<std::string, int> cases[] = {
        {"", 5},  // no key
        {"[OPTION]\nHistory=0\n", 0},
        {"[OPTION]\nhistory=12\n", 12},
        {"[OPTION]\nHistory=007\n", 7},
        {"[OPTION]\nHistory=123456789012\n", 9999},
        {"[OPTION]\nHistory=\n", 5},
        {"[OPTION]\nHistory=-1\n", 5},
        {"[OPTION]\nHistory=3 \n", 5},
    };
    for (const auto& [file, keep] : cases) {
        TempFolder folder;
        if (!file.empty())
            folder.write("vesk.ini", file);
        EXPECT_EQ(vesk::loadSettings(folder.path()).historyKeep, keep) << file;
    }
    TempFolder folder;
    folder.write("vesk.ini", "[OPTION]\nHistory=2\n");
    // Saving what was loaded leaves the History line as it is and adds only the three keys.
    vesk::saveSettings(vesk::loadSettings(folder.path()), folder.path());
    EXPECT_EQ(folder.read("vesk.ini"), "[OPTION]\nHistory=2\nBackup=" + folder / "backup/" + "\nua=a\nDialog=\n");
}

// A settings file that is not a plain small file gives the defaults at start
// and refuses the save, without waiting on a named pipe and without reading a
// huge file into memory; what is there stays.
TEST(Settings, FileThatIsNoSmallPlainFileGivesDefaultsAndRefusesTheSave)
{
    struct Case {
        const char* name;
        std::function<void(const TempFolder&)> make;
        std::string error;  // "<path>" stands for the settings file's full path
    };
    // The comment alone is MaxTextFileSize bytes long, so the whole file is over the limit.
    const std::string big = "[OPTION]\nua=u\n;" + std::string(vesk::MaxTextFileSize, 'x') + "\n";
    const Case cases[] = {
        {"named pipe", [](const TempFolder& f) { ASSERT_EQ(mkfifo((f / "vesk.ini").c_str(), 0600), 0); },
            "<path> に書き込めません"},
        {"folder", [](const TempFolder& f) { std::filesystem::create_directory(f / "vesk.ini"); },
            "<path> に書き込めません"},
        {"larger than 1 MiB", [&](const TempFolder& f) { f.write("vesk.ini", big); },
            "<path> は大きすぎて書き込めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder);
        const std::string path = folder / "vesk.ini";
        // If opening the pipe blocks, SIGALRM's default action ends the process after 20 seconds
        // instead of hanging the run.
        alarm(20);  // waiting on the pipe ends the test here
        const Settings loaded = vesk::loadSettings(folder.path());
        EXPECT_EQ(loaded.backupFolder, folder / "backup/");
        EXPECT_EQ(loaded.archiveCommand, "a");
        EXPECT_EQ(loaded.dialogSwitch, "");
        try {
            vesk::saveSettings(loaded, folder.path());
            ADD_FAILURE() << "no error";
        } catch (const vesk::Error& error) {
            std::string expected = c.error;
            // The first six characters of the expected text are the <path> marker, replaced here
            // by the real path.
            expected.replace(0, 6, path);
            EXPECT_EQ(std::string(error.what()), expected);
        }
        // Both calls have returned, so the timer is cancelled.
        alarm(0);
        struct stat info { };
        // lstat sees the pipe or folder itself, which must still be there after the load and the
        // failed save.
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        // Only the big file can be read back, and its contents must be unchanged.
        if (S_ISREG(info.st_mode)) {
            EXPECT_TRUE(folder.read("vesk.ini") == big);
        }
    }
}
