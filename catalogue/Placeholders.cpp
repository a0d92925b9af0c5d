/*
 * Expands the "~" and "$" placeholders of a folder line using a variable lookup, the program's
 * folder and, for Proton prefixes, the Steam libraries. expand() screens a line with
 * mayHoldPlaceholders, then expandText scans it left to right and hands each name to valueOf.
 * valueOf tries the variable, then standardValue, then the default word, which goes back through
 * expandText. The first placeholder that cannot be replaced stops the scan and is returned as the
 * failure. The library list is built once per expander and kept in libraries_.
 */
#include "catalogue/Placeholders.h"

#include "catalogue/SteamLibraries.h"
#include "platform/ProgramFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>

namespace vesk {

namespace {

// Names of this prefix followed by digits stand for a Proton prefix; the digits are the Steam app
// id.
constexpr std::string_view ProtonPrefix = "PROTON_PREFIX_";

bool startsName(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool continuesName(char c)
{
    return startsName(c) || (c >= '0' && c <= '9');
}

// A braced name must start with a letter or "_" and go on with letters, digits or "_"; an empty
// name is refused.
bool isName(const std::string& text)
{
    if (text.empty() || !startsName(text.front()))
        return false;
    for (const char c : text)
        if (!continuesName(c))
            return false;
    return true;
}

Expansion failure(std::string placeholder, std::string reason)
{
    return {{}, std::move(placeholder), std::move(reason)};
}

// Where the "}" closing the "${" at `open` stands, braces of nested
// placeholders counted; npos when it never closes.
std::size_t closingBrace(const std::string& text, std::size_t open)
{
    // The "++at" skips the "{" so it is not read twice. Example: in "${A:-${B}}x" from 0, the "${"
    // at 0 and at 5 raise depth to 2, the "}" at 8 lowers it to 1, and the one at 9 closes, giving
    // 9.
    int depth = 0;
    for (std::size_t at = open; at < text.size(); ++at) {
        if (text.compare(at, 2, "${") == 0) {
            ++depth;
            ++at;
        } else if (text[at] == '}' && --depth == 0) {
            return at;
        }
    }
    return std::string::npos;
}

}  // namespace

std::optional<std::string> processVariable(const std::string& name)
{
    // A set variable is returned even when empty; only an unset HOME falls back to the account's
    // home folder from the password database.
    if (const char* value = std::getenv(name.c_str()))
        return std::string(value);
    if (name == "HOME")
        if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
            return std::string(account->pw_dir);
    return std::nullopt;
}

PlaceholderExpander::PlaceholderExpander(VariableLookup variable, std::string programFolder)
    : variable_(std::move(variable)), programFolder_(std::move(programFolder))
{
}

std::string PlaceholderExpander::defaultProgramFolder()
{
    return programFolder();
}

bool PlaceholderExpander::mayHoldPlaceholders(const std::string& line)
{
    // A "~" not followed by "/" still passes this screen and is then kept as written by
    // expandText.
    return line.starts_with('~') || line.find('$') != std::string::npos;
}

Expansion PlaceholderExpander::expand(const std::string& line)
{
    if (!mayHoldPlaceholders(line))
        return {line, {}, {}};
    return expandText(line);
}

Expansion PlaceholderExpander::expandText(const std::string& text)
{
    std::string out;
    std::size_t at = 0;
    // A "~" is the home only as the whole text or before a "/": elsewhere
    // it is an ordinary character, as in the short names "SAVEGA~1".
    if (text.starts_with('~') && (text.size() == 1 || text[1] == '/')) {
        const std::optional<std::string> folder = home();
        // An empty HOME counts as unknown here, so "~/x" fails rather than becoming "/x".
        if (!folder)
            return failure("~", "ホームフォルダがわかりません（HOME が設定されていません）");
        out = *folder;
        at = 1;
    }
    while (at < text.size()) {
        const std::size_t dollar = text.find('$', at);
        // Copies the literal run up to the next "$", or the rest of the text when there is none.
        out.append(text, at, dollar == std::string::npos ? std::string::npos : dollar - at);
        if (dollar == std::string::npos)
            break;
        const char next = dollar + 1 < text.size() ? text[dollar + 1] : '\0';
        // Both characters are consumed, so "$$HOME" comes out as the literal "$HOME".
        if (next == '$') {
            out += '$';
            at = dollar + 2;
            continue;
        }
        // A bare name runs as far as letters, digits and "_" reach: "$HOME_x/a" looks up HOME_x,
        // not HOME. The "$NAME" form is kept for the failure message.
        if (startsName(next)) {
            std::size_t end = dollar + 1;
            while (end < text.size() && continuesName(text[end]))
                ++end;
            const std::string name = text.substr(dollar + 1, end - dollar - 1);
            const Expansion value = valueOf(name, text.substr(dollar, end - dollar), std::nullopt);
            if (!value.expanded())
                return value;
            out += value.text;
            at = end;
            continue;
        }
        // Any other character, or the end of the text, leaves the "$" as written: "$5" stays "$5".
        if (next != '{') {
            out += '$';
            at = dollar + 1;
            continue;
        }
        // Braces are matched with nesting so that a default word may hold its own ${...}.
        const std::size_t close = closingBrace(text, dollar);
        if (close == std::string::npos)
            return failure(text.substr(dollar), "閉じる「}」がありません");
        const std::string written = text.substr(dollar, close + 1 - dollar);
        const std::string inside = text.substr(dollar + 2, close - dollar - 2);
        // Only the first ":-" splits: "${A:-b:-c}" has the name A and the default word "b:-c".
        const std::size_t colon = inside.find(":-");
        const std::string name = inside.substr(0, colon);
        // Refused forms include "${}", "${1x}" and "${A-b}"; the failure names the whole braced
        // text.
        if (!isName(name) || (colon == std::string::npos && name != inside))
            return failure(written, "読めない書き方です（使えるのは $名前、${名前}、${名前:-既定値}）");
        std::optional<std::string> fallback;
        if (colon != std::string::npos)
            fallback = inside.substr(colon + 2);
        const Expansion value = valueOf(name, written, fallback);
        if (!value.expanded())
            return value;
        out += value.text;
        at = close + 1;
    }
    return {std::move(out), {}, {}};
}

Expansion PlaceholderExpander::valueOf(
    const std::string& name, const std::string& written, const std::optional<std::string>& fallback)
{
    const std::optional<std::string> value = variable_(name);
    // The base-folder standard ignores a relative XDG folder, as if unset.
    const bool ignored = name.starts_with("XDG_") && value && !value->starts_with('/');
    // A value counts only when set, non-empty and, for XDG_ names, absolute. Example:
    // XDG_CONFIG_HOME="cfg" with HOME=/h gives the standard "/h/.config".
    if (value && !value->empty() && !ignored)
        return {*value, {}, {}};
    // The standard value comes before the default word, so with HOME=/h and XDG_CACHE_HOME unset,
    // "${XDG_CACHE_HOME:-/tmp}" gives "/h/.cache", not "/tmp".
    if (const std::optional<std::string> standard = standardValue(name))
        return {*standard, {}, {}};
    // The default word is expanded in its turn, "~" at its start included.
    if (fallback)
        return expandText(*fallback);
    // Reached with a set but empty variable, or a relative XDG one when the home is unknown;
    // either expands to nothing rather than failing.
    if (value)
        return {{}, {}, {}};
    // Any name with the Proton prefix, digits or not, gets the missing-prefix message instead of
    // the unset-variable one.
    if (name.starts_with(ProtonPrefix))
        return failure(written,
            "Steam ライブラリのどこにもアプリ " + name.substr(ProtonPrefix.size()) +
                " の Proton プレフィックス（steamapps/compatdata/" + name.substr(ProtonPrefix.size()) +
                "/pfx）がありません");
    return failure(written, "環境変数 " + name + " が設定されていません");
}

// What a name stands for when the environment leaves it unset or empty.
std::optional<std::string> PlaceholderExpander::standardValue(const std::string& name)
{
    // Each of these names stands for the home followed by its suffix: HOME=/h makes WINEPREFIX
    // "/h/.wine".
    static const std::pair<std::string_view, std::string_view> UnderHome[] = {
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_STATE_HOME", "/.local/state"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"WINEPREFIX", "/.wine"},
    };
    for (const auto& [known, folder] : UnderHome) {
        if (name != known)
            continue;
        const std::optional<std::string> folderOfHome = home();
        // An unknown home gives no standard value, so the name falls to the default word or fails.
        if (!folderOfHome)
            return std::nullopt;
        return *folderOfHome + std::string(folder);
    }
    // Drops the final separator: a program folder "/opt/v/" gives "/opt/v", so "$VESK_FOLDER/x"
    // has a single "/".
    if (name == "VESK_FOLDER" && !programFolder_.empty())
        return programFolder_.substr(0, programFolder_.size() - 1);
    // At least one character must follow the prefix, and all of them must be digits, so
    // PROTON_PREFIX_ alone or PROTON_PREFIX_12a has no standard value; this is the only place the
    // library list is asked for.
    if (name.size() > ProtonPrefix.size() && name.starts_with(ProtonPrefix) &&
        name.find_first_not_of("0123456789", ProtonPrefix.size()) == std::string::npos)
        return protonPrefix(libraries(), name.substr(ProtonPrefix.size()));
    return std::nullopt;
}

std::optional<std::string> PlaceholderExpander::home()
{
    // HOME goes through the same lookup as other names, so processVariable's account fallback
    // applies to it.
    std::optional<std::string> folder = variable_("HOME");
    if (folder && folder->empty())
        return std::nullopt;
    return folder;
}

const std::vector<std::string>& PlaceholderExpander::libraries()
{
    // Built on the first Proton lookup and kept, even when empty because the home is unknown, so
    // later lookups by this expander reuse it.
    if (!libraries_) {
        const std::optional<std::string> folder = home();
        if (!folder) {
            libraries_.emplace();
        } else {
            // XDG_DATA_HOME as the variable reads, unset or empty falling back.
            std::optional<std::string> data = variable_("XDG_DATA_HOME");
            if (!data || data->empty())
                data = *folder + "/.local/share";
            // The roots are searched in steamRoots' order, which then decides which library
            // protonPrefix prefers when no manifest settles it.
            libraries_ = steamLibraries(steamRoots(*folder, *data));
        }
    }
    return *libraries_;
}

}  // namespace vesk
