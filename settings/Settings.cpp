/*
 * Loads and saves the program's options in an INI file in the program folder, under section
 * OPTION. loadSettings reads four keys, each with a default, and falls back to a backup folder
 * under the program folder when none is set. saveSettings writes back three of them, and each
 * write replaces the file.
 */
#include "settings/Settings.h"

#include "platform/Path.h"
#include "platform/Profile.h"

#include <algorithm>

namespace vesk {

namespace {

constexpr const char* Section = "OPTION";
constexpr const char* BackupKey = "Backup";
constexpr const char* ArchiveCommandKey = "ua";
constexpr const char* DialogKey = "Dialog";
constexpr const char* HistoryKey = "History";

// A count of decimal digits, capped well beyond any sensible history.
int historyKeepFrom(const std::string& value, int fallback)
{
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        return fallback;
    // Leading zeros are dropped but one digit is kept: "007" gives "7" and "000" gives "0". More
    // than four digits, as in "12345", caps at 9999 and keeps stoi in range.
    const std::string digits = value.substr(std::min(value.find_first_not_of('0'), value.size() - 1));
    return digits.size() > 4 ? 9999 : std::stoi(digits);
}

}  // namespace

std::string settingsFilePath(const std::string& programFolder)
{
    return programFolder + "vesk.ini";
}

std::string defaultBackupFolder(const std::string& programFolder)
{
    return programFolder + "backup" + std::string(PathSeparator);
}

Settings loadSettings(const std::string& programFolder)
{
    const std::string path = settingsFilePath(programFolder);
    Settings settings;
    settings.backupFolder = readProfileString(Section, BackupKey, "", path);
    settings.archiveCommand = readProfileString(Section, ArchiveCommandKey, "a", path);
    settings.dialogSwitch = readProfileString(Section, DialogKey, "", path);
    settings.historyKeep = historyKeepFrom(readProfileString(Section, HistoryKey, "", path), settings.historyKeep);
    // An empty Backup value, whether present or missing, gives the default folder.
    if (settings.backupFolder.empty())
        settings.backupFolder = defaultBackupFolder(programFolder);
    return settings;
}

void saveSettings(const Settings& settings, const std::string& programFolder)
{
    const std::string path = settingsFilePath(programFolder);
    writeProfileString(Section, BackupKey, settings.backupFolder, path);
    writeProfileString(Section, ArchiveCommandKey, settings.archiveCommand, path);
    writeProfileString(Section, DialogKey, settings.dialogSwitch, path);
}

}  // namespace vesk
