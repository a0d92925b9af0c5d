#include "catalogue/SteamLibraries.h"
#include "catalogue/Placeholders.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using vesk::libraryFoldersIn;

namespace {

// A fake home with Steam trees in it, and an expander that sees only HOME
// (and whatever a test adds).
class SteamHome : public TempFolder {
public:
    std::string home() const { return path() + "home"; }

    // A Steam library with a Proton prefix for `appId`, and the game's
    // manifest when `installed`.
    void library(const std::string& library, const std::string& appId, bool installed = true) const
    {
        std::filesystem::create_directories(library + "/steamapps/compatdata/" + appId + "/pfx/drive_c");
        if (installed)
            write(library.substr(path().size()) + "/steamapps/appmanifest_" + appId + ".acf", "\"AppState\" {}\n");
    }

    void libraryList(const std::string& root, const std::string& vdf) const
    {
        write(root.substr(path().size()) + "/steamapps/libraryfolders.vdf", vdf);
    }

    vesk::Expansion proton(const std::string& appId, std::map<std::string, std::string> environment = {}) const
    {
        environment["HOME"] = home();
        vesk::PlaceholderExpander placeholders([environment](const std::string& name) {
            const auto found = environment.find(name);
            return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        });
        return placeholders.expand("${PROTON_PREFIX_" + appId + "}/drive_c/users/steamuser");
    }
};

std::string currentList(const std::vector<std::string>& paths)
{
    std::string text = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < paths.size(); ++i)
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + paths[i] +
            "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"123\"\n\t\t}\n\t}\n";
    return text + "}\n";
}

}  // namespace

TEST(SteamLibraries, LibraryFoldersOfBothFormsOfTheList)
{
    EXPECT_EQ(libraryFoldersIn(currentList({"/home/a/.local/share/Steam", "/mnt/games/SteamLibrary"})),
        (std::vector<std::string>{"/home/a/.local/share/Steam", "/mnt/games/SteamLibrary"}));
    // Older clients: numbered keys hold the paths beside other settings.
    EXPECT_EQ(libraryFoldersIn("\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1700000000\"\n"
                               "\t\"ContentStatsID\"\t\t\"-1\"\n\t\"1\"\t\t\"/mnt/old \\\"lib\\\\\"\n}\n"),
        std::vector<std::string>{"/mnt/old \"lib\\"});
    // Comments are skipped; a list cut short keeps what came before the cut.
    EXPECT_EQ(libraryFoldersIn("// written by Steam\n\"libraryfolders\" { \"0\" { \"path\" \"/a\" } \"1\" { \"pa"),
        std::vector<std::string>{"/a"});
    EXPECT_TRUE(libraryFoldersIn("").empty());
    EXPECT_TRUE(libraryFoldersIn("{{{").empty());
}

// The Debian package keeps Steam in ~/.local/share/Steam with ~/.steam/steam
// pointing at it; the game lies in a second library on another disk.
TEST(SteamLibraries, ProtonPrefixInASecondLibraryOfADebianSteam)
{
    SteamHome folder;
    const std::string root = folder.home() + "/.local/share/Steam";
    const std::string second = folder.path() + "disk/SteamLibrary";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(folder.home() + "/.steam");
    std::filesystem::create_directory_symlink(root, folder.home() + "/.steam/steam");
    folder.libraryList(root, currentList({root, second}));
    folder.library(second, "1245620");

    const vesk::Expansion expansion = folder.proton("1245620");
    EXPECT_TRUE(expansion.expanded()) << expansion.reason;
    EXPECT_EQ(expansion.text, second + "/steamapps/compatdata/1245620/pfx/drive_c/users/steamuser");
    // Each library once, however many links lead to it.
    EXPECT_EQ(vesk::steamLibraries(vesk::steamRoots(folder.home(), folder.home() + "/.local/share")).size(), 2u);
}

TEST(SteamLibraries, ProtonPrefixOfAFlatpakOrSnapSteam)
{
    for (const std::string root :
        {"/.var/app/com.valvesoftware.Steam/.local/share/Steam", "/snap/steam/common/.local/share/Steam"}) {
        SteamHome folder;
        folder.library(folder.home() + root, "570");
        EXPECT_EQ(
            folder.proton("570").text, folder.home() + root + "/steamapps/compatdata/570/pfx/drive_c/users/steamuser")
            << root;
    }
}

// A game moved to another library may leave its old prefix behind: the
// library that holds the game wins. Without any, the placeholder says which
// game it looked for; the environment may name a prefix of its own.
TEST(SteamLibraries, LibraryHoldingTheGameWinsAndTheEnvironmentOverrides)
{
    SteamHome folder;
    const std::string root = folder.home() + "/.local/share/Steam";
    const std::string second = folder.path() + "disk/SteamLibrary";
    folder.library(root, "42", false);
    folder.library(second, "42");
    folder.libraryList(root, currentList({root, second}));

    EXPECT_EQ(folder.proton("42").text, second + "/steamapps/compatdata/42/pfx/drive_c/users/steamuser");
    EXPECT_EQ(folder.proton("42", {{"PROTON_PREFIX_42", "/own"}}).text, "/own/drive_c/users/steamuser");

    const vesk::Expansion missing = folder.proton("7");
    EXPECT_EQ(missing.placeholder, "${PROTON_PREFIX_7}");
    EXPECT_NE(missing.reason.find("アプリ 7 の Proton プレフィックス"), std::string::npos) << missing.reason;
}
