/*
 * Tests readGameList, which walks definition file names, calls a reader with each name and the
 * current slot, reports each acceptance's slot, counts acceptances and keeps the files whose
 * reader threw. Recorder provides the reader and the acceptance callback and logs every call, so
 * the tests can check the slot passed to each read. The last test also checks
 * damagedDefinitionsText, which turns kept errors into lines of text, with and without a cap on
 * how many are listed.
 */
#include "catalogue/GameList.h"
#include "catalogue/GameEntry.h"
#include "platform/Error.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using vesk::readGameList;

namespace {

// Reads by name: names in `accepted` are accepted, "error.txt" fails, the
// rest are rejected. Records each read as (name, slot) and each acceptance.
struct Recorder {
    // With the default empty set every name is rejected.
    explicit Recorder(std::set<std::string> acceptedNames = {}) : accepted(std::move(acceptedNames)) { }

    std::set<std::string> accepted;
    std::vector<std::pair<std::string, int>> reads;
    std::vector<int> acceptedSlots;

    vesk::GameListResult run(const std::vector<std::string>& names)
    {
        return readGameList(
            names,
            [this](const std::string& name, int slot) {
                // Logged before the throw, so failing names also appear in reads at their slot.
                reads.emplace_back(name, slot);
                // Any name beginning with "error" throws, not only "error.txt".
                if (name.starts_with("error"))
                    throw vesk::Error("ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています");
                return accepted.count(name) > 0;
            },
            [this](int slot) { acceptedSlots.push_back(slot); });
    }
};

// Gives "g0.txt", "g1.txt" and so on up to "g2999.txt" in EveryNameIsRead.
std::string numberedName(int number)
{
    std::string name = "g";
    name += std::to_string(number);
    name += ".txt";
    return name;
}

}  // namespace

TEST(GameList, AcceptedGamesTakeConsecutiveSlotsAndRejectedOnesReuseTheirSlot)
{
    Recorder recorder({"a.txt", "c.txt", "d.txt"});

    // Traced: a is accepted at slot 0; b is rejected at 1; c is accepted at 1; x and y are
    // rejected at 2; d is accepted at 2, which makes three acceptances.
    EXPECT_EQ(recorder.run({"a.txt", "b.txt", "c.txt", "x.txt", "y.txt", "d.txt"}).accepted, 3);
    EXPECT_EQ(recorder.reads,
        (std::vector<std::pair<std::string, int>>{
            {"a.txt", 0}, {"b.txt", 1}, {"c.txt", 1}, {"x.txt", 2}, {"y.txt", 2}, {"d.txt", 2}}));
    EXPECT_EQ(recorder.acceptedSlots, (std::vector<int>{0, 1, 2}));
}

TEST(GameList, NoNamesOrNoneAcceptedGivesNothing)
{
    Recorder recorder;
    EXPECT_EQ(recorder.run({}).accepted, 0);
    // Reuses the recorder, so acceptedSlots staying empty covers both runs.
    EXPECT_EQ(recorder.run({"a.txt", "b.txt"}).accepted, 0);
    EXPECT_TRUE(recorder.acceptedSlots.empty());
}

// Installed games after thousands that are not are still listed.
TEST(GameList, EveryNameIsRead)
{
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back(numberedName(i));
    Recorder recorder({"g2998.txt", "g2999.txt"});

    EXPECT_EQ(recorder.run(names).accepted, 2);
    EXPECT_EQ(recorder.reads.size(), names.size());
    // The two accepted names come after 2998 rejections and still take slots 0 and 1.
    EXPECT_EQ(recorder.acceptedSlots, (std::vector<int>{0, 1}));
}

// A damaged file is kept with its error and the walk goes on.
TEST(GameList, DamagedFilesArePassedOverAndKept)
{
    Recorder recorder({"a.txt", "c.txt"});

    const vesk::GameListResult result = recorder.run({"a.txt", "error1.txt", "b.txt", "error2.txt", "c.txt"});
    EXPECT_EQ(result.accepted, 2);
    EXPECT_EQ(recorder.acceptedSlots, (std::vector<int>{0, 1}));
    // Two failures and one rejection precede c.txt, yet it is read at slot 1, the slot after
    // a.txt.
    EXPECT_EQ(recorder.reads[4], (std::pair<std::string, int>{"c.txt", 1}));
    ASSERT_EQ(result.damaged.size(), 2u);
    EXPECT_EQ(result.damaged[1].fileName, "error2.txt");

    const std::vector<vesk::DamagedDefinition> damaged = {
        {"half.txt", "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています"}, {"big.txt", "ﾌｧｲﾙ big.txt は大きすぎて開けません"}};
    // In the expected text each line starts with the prefix; the first message has its file name
    // added in full-width parentheses, while the second, which already contains big.txt, does not.
    EXPECT_EQ(vesk::damagedDefinitionsText(damaged, 2, "Vesk: "),
        "Vesk: ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています（half.txt）\nVesk: ﾌｧｲﾙ big.txt は大きすぎて開けません");
    // With a cap of 1 only half.txt is listed and a closing line carries the count of the rest;
    // without a prefix argument the lines start bare.
    EXPECT_EQ(vesk::damagedDefinitionsText(damaged, 1),
        "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています（half.txt）\nほかに 1 個の定義ファイルが読めません"
        "（ヘルプの「定義ファイルの確認」に全部出ます）");
}
