#include "catalogue/GameDefinition.h"

#include "DefinitionFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using vesk::GameEntry;

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A shipped sample, as the install copies it.
std::string sample(const std::string& name)
{
    return readText(std::string(VESK_SAMPLES_DIR) + "/" + name + ".in");
}

// The placeholders as one user's environment and program folder give them.
vesk::PlaceholderExpander userPlaceholders(const std::string& home, const std::string& programFolder)
{
    return vesk::PlaceholderExpander(
        [home](const std::string& name) {
            if (name == "HOME")
                return std::optional<std::string>(home);
            if (name == "USER")
                return std::optional<std::string>("user");
            return std::optional<std::string>();
        },
        programFolder);
}

bool filesExist(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        if (!std::filesystem::is_regular_file(path))
            return false;
    return true;
}

}  // namespace

// The sample game is listed once its save folder is installed, and the save
// files it names are the ones the install puts there.
TEST(SampleDefinitions, SampleGameIsListedWithTheSavesTheInstallMakes)
{
    DefinitionFolder folder;
    const std::string saves = folder.path() + "SampleSaves/SampleQuest";
    std::filesystem::create_directories(saves);
    for (const auto& file : std::filesystem::directory_iterator(std::string(VESK_SAMPLES_DIR) + "/saves/SampleQuest"))
        std::filesystem::copy_file(file.path(), saves + "/" + file.path().filename().string());
    folder.write("sample-quest.txt", sample("sample-quest.txt"));

    GameEntry entry;
    vesk::PlaceholderExpander placeholders = userPlaceholders(folder.path() + "home", folder.path());
    ASSERT_TRUE(vesk::readGameDefinition("sample-quest.txt", entry, placeholders));
    EXPECT_EQ(entry.Title, "サンプルクエスト");
    EXPECT_EQ(entry.Folder, saves + "/");
    EXPECT_FALSE(entry.FileLines.empty());
    EXPECT_TRUE(filesExist(vesk::savePaths(entry)));
}

// The other samples are well formed: listed where their game is installed
// under the reading user's home, silently left out where it is not.
TEST(SampleDefinitions, OtherSamplesAreListedOnlyWhereTheirGameIs)
{
    DefinitionFolder folder;
    const std::string home = folder.path() + "home";
    vesk::PlaceholderExpander placeholders = userPlaceholders(home, folder.path());
    const struct {
        const char* name;
        const char* title;
        const char* checkFile;
    } samples[] = {
        {"hoshi-no-kouro.txt", "星の航路", "home/.local/share/hoshi-no-kouro/save/profile.dat"},
        {"yuunagi-no-niwa.txt", "夕凪の庭", "home/.wine/drive_c/users/user/Saved Games/Yuunagi no Niwa/config.ini"},
    };
    for (const auto& sample : samples) {
        folder.write(sample.name, ::sample(sample.name));
        GameEntry entry;
        EXPECT_FALSE(vesk::readGameDefinition(sample.name, entry, placeholders)) << sample.name;

        folder.write(sample.checkFile, "x");
        ASSERT_TRUE(vesk::readGameDefinition(sample.name, entry, placeholders)) << sample.name;
        EXPECT_TRUE(entry.Folder.starts_with(home + "/")) << entry.Folder;
        EXPECT_EQ(entry.Title, sample.title);
        EXPECT_FALSE(entry.FileLines.empty());
    }
}
