/*
 * Tests definitionReport, which walks a folder of definition files and gives each one a state, a
 * detail and a title, and definitionReportText, which turns that report into user-facing lines.
 * The main test writes one file for each outcome, reads the report with a title check that refuses
 * "/" and an expander that resolves only HOME, and compares every line in order. A second test
 * expects an unreadable folder to raise an exception instead of returning a report.
 */
#include "catalogue/DefinitionReport.h"
#include "platform/FileBytes.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using vesk::DefinitionReportLine;
using vesk::DefinitionState;

namespace {

// Title check handed to the report. Its text is expected back verbatim as the TitleRefused detail.
std::optional<std::string> refuseSlash(const std::string& title)
{
    if (title.find('/') != std::string::npos)
        return "名前に使えない文字（/）があります";
    return std::nullopt;
}

// Resolves HOME to the temporary home and nothing else, so "~" lines expand there and the Proton
// placeholder stays unresolved.
vesk::PlaceholderExpander onlyHome(const std::string& home)
{
    return vesk::PlaceholderExpander(
        [home](const std::string& name) { return name == "HOME" ? std::optional<std::string>(home) : std::nullopt; });
}

}  // namespace

// Every kind of file the game list meets, each with the state and the detail
// that tells the user why the game is or is not listed.
TEST(DefinitionReport, EveryFileWithItsStateInListOrder)
{
    TempFolder folder;
    const std::string data = folder.path() + "DataFile";
    const std::string home = folder.path() + "home";
    // The check file exists only under the game folder, so Listed passes and Absent is reported
    // with its full expanded check path.
    folder.write("home/.local/share/game/check.dat", "x");
    const auto definition = [&](const std::string& name, const std::string& text) {
        folder.write("DataFile/" + name, text);
    };
    definition("a-listed.txt", "GSP-DATA\nListed\n~/.local/share/game\ncheck.dat\n#EOF\n");
    definition("B-absent.TXT", "GSP-DATA\nAbsent\n~/.local/share/none\ncheck.dat\n#EOF\n");
    definition("c-bom.txt", "\xEF\xBB\xBFGSP-DATA\nBom\n/x\ncheck.dat\n#EOF\n");
    definition("d-header.txt", "GSP-DATA \nHeader\n/x\ncheck.dat\n#EOF\n");
    definition("e-marker.txt", "GSP-DATA\nMarker\n#EOF\n");
    definition("f-half.txt", "GSP-DATA\nHalf\n~/.local/share/game\ncheck.dat\na.sav\n");
    definition("g-placeholder.txt", "GSP-DATA\nProton\n${PROTON_PREFIX_99}/drive_c\ncheck.dat\n#EOF\n");
    definition("h-title.txt", "GSP-DATA\nA/B\n~/.local/share/game\ncheck.dat\n#EOF\n");
    // One byte over the size limit, so the file is Unreadable, not parsed.
    definition("i-large.txt", std::string(vesk::MaxTextFileSize + 1, ';'));
    // Neither this ".dat" file nor the folder named j-folder.txt appears in the expected report.
    // B-absent.TXT does, which shows the extension is matched without regard to case.
    definition("not-a-definition.dat", "GSP-DATA\n");
    std::filesystem::create_directory(data + "/j-folder.txt");
    // A relative folder line lies below the definition folder, as for the game list.
    definition("k-relative.txt", "GSP-DATA\nRelative\nsaves\ncheck.dat\n#EOF\n");
    folder.write("DataFile/saves/check.dat", "x");

    vesk::PlaceholderExpander placeholders = onlyHome(home);
    // Saved so the test can check that the report leaves the current directory as it found it.
    const std::filesystem::path before = std::filesystem::current_path();
    const std::vector<DefinitionReportLine> report = vesk::definitionReport(data, refuseSlash, placeholders);

    const struct {
        const char* name;
        DefinitionState state;
        std::string detail;
    } expected[] = {
        {"a-listed.txt", DefinitionState::Listed, ""},
        {"B-absent.TXT", DefinitionState::NotInstalled, home + "/.local/share/none/check.dat"},
        {"c-bom.txt", DefinitionState::NotADefinition, "先頭にバイト順マーク（BOM）があります"},
        {"d-header.txt", DefinitionState::NotADefinition, "1 行目が「GSP-DATA」ではありません"},
        {"e-marker.txt", DefinitionState::NoEntry, "タイトル・フォルダ・確認ファイルの行より前に「#EOF」があります"},
        {"f-half.txt", DefinitionState::EndsEarly, "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています"},
        {"g-placeholder.txt", DefinitionState::Placeholder,
            "「${PROTON_PREFIX_99}」: Steam ライブラリのどこにもアプリ 99 の Proton プレフィックス"
            "（steamapps/compatdata/99/pfx）がありません"},
        {"h-title.txt", DefinitionState::TitleRefused, "名前に使えない文字（/）があります"},
        {"i-large.txt", DefinitionState::Unreadable, "ﾌｧｲﾙ i-large.txt は大きすぎて開けません"},
        {"k-relative.txt", DefinitionState::Listed, ""},
    };
    // Asserted first so the indexed loop cannot read past either array.
    ASSERT_EQ(report.size(), std::size(expected));
    for (std::size_t i = 0; i < report.size(); ++i) {
        EXPECT_EQ(report[i].fileName, expected[i].name);
        EXPECT_EQ(report[i].state, expected[i].state) << expected[i].name;
        EXPECT_EQ(report[i].detail, expected[i].detail) << expected[i].name;
    }
    // Index 7 is h-title.txt. Its title is recorded even though the title check refused it.
    EXPECT_EQ(report[0].title, "Listed");
    EXPECT_EQ(report[7].title, "A/B");
    EXPECT_EQ(std::filesystem::current_path(), before) << "the current directory is put back";

    const std::string text = vesk::definitionReportText(report);
    // Ten files are counted, failures included, but only a-listed and k-relative count as listed
    // games.
    EXPECT_TRUE(
        text.starts_with("定義ファイル 10 個、一覧に出るゲーム 2 本\na-listed.txt: 一覧に出ています（Listed）\n"))
        << text;
    EXPECT_NE(text.find("\nB-absent.TXT: インストールされていません（確認ファイルがありません）（" + home +
                  "/.local/share/none/check.dat）\n"),
        std::string::npos)
        << text;
}

TEST(DefinitionReport, FolderThatCannotBeReadRaisesTheIoError)
{
    vesk::PlaceholderExpander placeholders;
    // Any std::exception passes, so the test does not depend on which error type the folder read
    // throws.
    EXPECT_THROW(vesk::definitionReport("/nonexistent/DataFile", refuseSlash, placeholders), std::exception);
}
