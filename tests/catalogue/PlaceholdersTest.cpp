/*
 * Tests PlaceholderExpander with lookups answered from a std::map: which shell-style forms expand,
 * which XDG and WINEPREFIX names fall back to folders under HOME, and how the first placeholder
 * that cannot be expanded is reported with its text, a reason and an empty result. The last test
 * shows the same line giving different paths for two environments.
 */
#include "catalogue/Placeholders.h"

#include <gtest/gtest.h>

#include <map>

using vesk::Expansion;
using vesk::PlaceholderExpander;

namespace {

using Environment = std::map<std::string, std::string>;

PlaceholderExpander expanderFor(Environment environment)
{
    // The lambda owns the moved map, so the expander stays valid after the argument is gone; a
    // missing key gives nullopt, while a key set to an empty string gives an empty value, which
    // the EMPTY cases rely on.
    return PlaceholderExpander([environment = std::move(environment)](const std::string& name) {
        const auto found = environment.find(name);
        return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
    });
}

// XDG_CACHE_HOME holds a relative path so that the fallback for a relative base folder is
// exercised.
const Environment Ann = {{"HOME", "/home/ann"}, {"USER", "ann"}, {"GAMES", "/games"}, {"EMPTY", ""},
    {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_CACHE_HOME", "relative/cache"}};

}  // namespace

TEST(Placeholders, ExpandAsAShellReadsThem)
{
    // Worked examples from the table: a default is itself expanded, so "${UNSET:-${GAMES}/d}/e"
    // gives "/games/d/e"; "$$" gives one "$"; a "$" before "/", a digit or the end of the line
    // stays literal.
    const struct {
        const char* line;
        const char* expanded;
    } cases[] = {
        {"/plain/path with blanks", "/plain/path with blanks"},
        {"~", "/home/ann"},
        {"~/.local/share/Game", "/home/ann/.local/share/Game"},
        // "~" only at the start and before "/": short names keep theirs.
        {"~ann/x", "~ann/x"},
        {"/c/SAVEGA~1/~/x", "/c/SAVEGA~1/~/x"},
        {"$GAMES/x", "/games/x"},
        {"${GAMES}x", "/gamesx"},
        {"${EMPTY}/x", "/x"},
        {"${EMPTY:-/d}/x", "/d/x"},
        {"${UNSET:-~/d}", "/home/ann/d"},
        {"${UNSET:-${GAMES}/d}/e", "/games/d/e"},
        {"${GAMES:-/unused}", "/games"},
        {"$XDG_DATA_HOME/g", "/home/ann/.local/share/g"},
        {"$XDG_CONFIG_HOME/g", "/cfg/g"},
        {"${XDG_STATE_HOME}/g", "/home/ann/.local/state/g"},
        // A relative base folder is ignored, as the standard says.
        {"$XDG_CACHE_HOME/g", "/home/ann/.cache/g"},
        {"$WINEPREFIX/drive_c/users/$USER/Saved Games", "/home/ann/.wine/drive_c/users/ann/Saved Games"},
        {"a$$b", "a$b"},
        {"cost$/x$", "cost$/x$"},
        {"/x/$1", "/x/$1"},
    };
    PlaceholderExpander placeholders = expanderFor(Ann);
    for (const auto& c : cases) {
        const Expansion expansion = placeholders.expand(c.line);
        // Prints the reason on failure, so a case that fails to expand shows why.
        EXPECT_TRUE(expansion.expanded()) << c.line << ": " << expansion.reason;
        EXPECT_EQ(expansion.text, c.expanded) << c.line;
    }
}

TEST(Placeholders, FirstPlaceholderThatCannotBeExpandedIsNamed)
{
    // The placeholder field is the exact text of the failing placeholder: in "$GAMES/$NOPE/x" the
    // first expands and $NOPE is named, and a failure inside a default names the inner
    // placeholder.
    const struct {
        const char* line;
        const char* placeholder;
        const char* reason;
    } cases[] = {
        {"$GAMES/$NOPE/x", "$NOPE", "環境変数 NOPE が設定されていません"},
        {"${NOPE}/x", "${NOPE}", "環境変数 NOPE が設定されていません"},
        {"$GAMES_DIR", "$GAMES_DIR", "環境変数 GAMES_DIR が設定されていません"},
        {"${UNSET:-$NOPE}", "$NOPE", "環境変数 NOPE が設定されていません"},
        {"/x/${GAMES", "${GAMES", "閉じる「}」がありません"},
        {"${GAMES-/d}", "${GAMES-/d}", "読めない書き方です（使えるのは $名前、${名前}、${名前:-既定値}）"},
        {"${:-/d}", "${:-/d}", "読めない書き方です（使えるのは $名前、${名前}、${名前:-既定値}）"},
    };
    PlaceholderExpander placeholders = expanderFor(Ann);
    for (const auto& c : cases) {
        const Expansion expansion = placeholders.expand(c.line);
        EXPECT_EQ(expansion.placeholder, c.placeholder) << c.line;
        EXPECT_EQ(expansion.reason, c.reason) << c.line;
        // A failed expansion leaves no partial text behind.
        EXPECT_TRUE(expansion.text.empty()) << c.line;
    }

    // Without HOME neither "~" nor the fallback for XDG_DATA_HOME can expand, while a line with no
    // placeholders still expands unchanged.
    PlaceholderExpander homeless = expanderFor({});
    EXPECT_EQ(homeless.expand("~/x").placeholder, "~");
    EXPECT_EQ(homeless.expand("$XDG_DATA_HOME/x").placeholder, "$XDG_DATA_HOME");
    EXPECT_EQ(homeless.expand("/no/placeholders").text, "/no/placeholders");
}

// One definition serves every user: each gets the folder under their home.
TEST(Placeholders, OneLineServesTwoUsers)
{
    // The "~" in mid-line stays literal, and since the WINEPREFIX value is absolute the two
    // slashes after it survive, as both expected results show.
    const std::string line = "${XDG_DATA_HOME}/game/~/$WINEPREFIX";
    PlaceholderExpander ann = expanderFor({{"HOME", "/home/ann"}});
    PlaceholderExpander bob = expanderFor({{"HOME", "/srv/bob"}, {"WINEPREFIX", "/srv/bob/wine"}});
    EXPECT_EQ(ann.expand(line).text, "/home/ann/.local/share/game/~//home/ann/.wine");
    EXPECT_EQ(bob.expand(line).text, "/srv/bob/.local/share/game/~//srv/bob/wine");
}
