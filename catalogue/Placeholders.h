#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// An environment variable's value, or nothing when it is not set.
using VariableLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's environment; HOME, when unset, is the home of the user's
// account.
std::optional<std::string> processVariable(const std::string& name);

// A folder line with its placeholders replaced, or the first placeholder
// that could not be replaced and why.
struct Expansion {
    std::string text;         // the expanded line; empty on failure
    std::string placeholder;  // on failure, the placeholder as written
    std::string reason;       // on failure, why, in the user's words

    bool expanded() const { return placeholder.empty(); }
};

// Expands the placeholders of a definition's folder line, as a shell would:
//   "~" alone or followed by "/", at the start only: the home folder;
//   $NAME and ${NAME}: the variable's value (empty when set but empty);
//   ${NAME:-word}: the word, itself expanded, when NAME is unset or empty;
//   "$$": one "$"; a "$" followed by anything else stays as it is.
// Some names stand for a value when the environment does not set them (or
// sets them empty): XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_STATE_HOME and
// XDG_CACHE_HOME their standard folders under the home, WINEPREFIX ~/.wine,
// VESK_FOLDER the program's folder (without its final separator), and
// PROTON_PREFIX_<app id> the Wine prefix Proton made for that Steam game in
// whichever Steam library holds it (see SteamLibraries.h).
//
// One expander serves a whole rebuild of the game list: the Steam libraries
// are looked for once, the first time a Proton prefix is asked for.
class PlaceholderExpander {
public:
    // `programFolder` ends in the separator, as programFolder() gives it.
    explicit PlaceholderExpander(
        VariableLookup variable = processVariable, std::string programFolder = defaultProgramFolder());

    // True when the line holds a "~" at its start or a "$" anywhere: only
    // such a line is expanded; any other is used exactly as written.
    static bool mayHoldPlaceholders(const std::string& line);

    Expansion expand(const std::string& line);

private:
    Expansion expandText(const std::string& text);
    Expansion valueOf(const std::string& name, const std::string& written, const std::optional<std::string>& fallback);
    std::optional<std::string> standardValue(const std::string& name);
    std::optional<std::string> home();
    const std::vector<std::string>& libraries();

    static std::string defaultProgramFolder();

    VariableLookup variable_;
    std::string programFolder_;
    std::optional<std::vector<std::string>> libraries_;
};

}  // namespace vesk
