/*
 * Finds the Steam library folders on Linux and the Proton prefix of a game within them.
 * steamLibraries checks each root that steamRoots lists, then adds the root and every library its
 * libraryfolders.vdf names. That file is parsed by libraryFoldersIn through the KeyValueTokens
 * tokenizer and the helpers skipBlock and pathOfBlock. Folders are compared after their links are
 * resolved, so each is kept once. protonPrefix then probes the libraries in order for a compatdata
 * prefix.
 */
#include "catalogue/SteamLibraries.h"

#include "platform/FileBytes.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace vesk {

namespace {

bool isFolder(const std::string& path)
{
    // stat follows links, so a link to a folder counts as a folder.
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isFile(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder with every link resolved, so that ~/.steam/steam and the
// folder it points at count once; the path itself when that fails.
std::string canonical(const std::string& path)
{
    // On failure the path is kept as given, so it is compared by its spelling alone.
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The tokens of Valve's key-value text: quoted strings (with \\ \" \n \t),
// bare words, braces; "//" starts a comment to the end of the line.
class KeyValueTokens {
public:
    // Holds a reference to the text, which must outlive the tokenizer; at_ is the read position
    // and only moves forward.
    explicit KeyValueTokens(const std::string& text) : text_(text) { }

    enum class Kind { End, Open, Close, Text };

    // Returns the kind of the next token and, for Text, its contents in `text`; once End is
    // returned, every later call returns End again.
    Kind next(std::string& text)
    {
        skipBlanksAndComments();
        if (at_ >= text_.size())
            return Kind::End;
        const char c = text_[at_];
        if (c == '{' || c == '}') {
            ++at_;
            return c == '{' ? Kind::Open : Kind::Close;
        }
        // `text` is cleared only for text tokens, so after Open or Close it keeps its previous
        // contents.
        text.clear();
        if (c == '"') {
            for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
                // `\"` gives a quote, `\\` one backslash, `\n` and `\t` a newline and a tab, and
                // any other escaped character stands for itself; a backslash as the last character
                // leaves the quote unclosed.
                if (text_[at_] == '\\' && at_ + 1 < text_.size()) {
                    const char escaped = text_[++at_];
                    text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                } else {
                    text += text_[at_];
                }
            }
            // The partial string left in `text` is dropped by every caller, since each stops at
            // End.
            if (at_ >= text_.size())
                return Kind::End;  // an unclosed quote ends the text
            ++at_;
            return Kind::Text;
        }
        // A bare word runs to a blank, a brace or a quote, so "//" inside a word belongs to it; a
        // comment starts only where a token would.
        while (
            at_ < text_.size() && !isBlank(text_[at_]) && text_[at_] != '{' && text_[at_] != '}' && text_[at_] != '"')
            text += text_[at_++];
        return Kind::Text;
    }

private:
    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void skipBlanksAndComments()
    {
        for (;;) {
            while (at_ < text_.size() && isBlank(text_[at_]))
                ++at_;
            // At the end of the text the comparison sees an empty string and returns; the loop
            // repeats so that several comment lines in a row are skipped.
            if (text_.compare(at_, 2, "//") != 0)
                return;
            while (at_ < text_.size() && text_[at_] != '\n')
                ++at_;
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
};

bool isNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Skips the rest of a block whose opening brace has been read.
bool skipBlock(KeyValueTokens& tokens)
{
    std::string text;
    // depth counts the braces still open, starting with the one already read; End before the
    // matching close gives false, so the caller stops.
    for (int depth = 1; depth > 0;) {
        switch (tokens.next(text)) {
            case KeyValueTokens::Kind::End: return false;
            case KeyValueTokens::Kind::Open: ++depth; break;
            case KeyValueTokens::Kind::Close: --depth; break;
            case KeyValueTokens::Kind::Text: break;
        }
    }
    return true;
}

// The "path" of one library's block, whose opening brace has been read.
std::string pathOfBlock(KeyValueTokens& tokens, bool& complete)
{
    std::string path;
    std::string key;
    std::string value;
    // complete becomes true only when the block's closing brace is read, which tells the caller
    // whether the tokens still stand after the block.
    complete = false;
    for (;;) {
        const KeyValueTokens::Kind kind = tokens.next(key);
        if (kind == KeyValueTokens::Kind::Close) {
            complete = true;
            return path;
        }
        if (kind != KeyValueTokens::Kind::Text)
            return path;
        const KeyValueTokens::Kind valueKind = tokens.next(value);
        // A key whose value is a nested block has that block skipped whole, so keys inside it are
        // never taken for this block's "path"; a later "path" overrides an earlier one.
        if (valueKind == KeyValueTokens::Kind::Open) {
            if (!skipBlock(tokens))
                return path;
        } else if (valueKind != KeyValueTokens::Kind::Text) {
            return path;
        } else if (key == "path") {
            path = value;
        }
    }
}

}  // namespace

std::vector<std::string> steamRoots(const std::string& home, const std::string& xdgDataHome)
{
    const std::string flatpak = home + "/.var/app/com.valvesoftware.Steam";
    const std::string snap = home + "/snap/steam/common";
    return {
        home + "/.steam/steam",
        home + "/.steam/root",
        home + "/.steam/debian-installation",
        xdgDataHome + "/Steam",
        flatpak + "/.local/share/Steam",
        flatpak + "/data/Steam",
        snap + "/.local/share/Steam",
        snap + "/.steam/steam",
    };
}

std::vector<std::string> libraryFoldersIn(const std::string& vdfText)
{
    std::vector<std::string> folders;
    KeyValueTokens tokens(vdfText);
    std::string text;
    // The outer block, "libraryfolders" (older clients spelled it
    // "LibraryFolders").
    if (tokens.next(text) != KeyValueTokens::Kind::Text || tokens.next(text) != KeyValueTokens::Kind::Open)
        return folders;
    std::string key;
    std::string value;
    for (;;) {
        // Ends normally at the outer block's closing brace, which is not Text; the end of the text
        // ends it as well.
        if (tokens.next(key) != KeyValueTokens::Kind::Text)
            return folders;
        const KeyValueTokens::Kind kind = tokens.next(value);
        if (kind == KeyValueTokens::Kind::Open) {
            bool complete = false;
            const std::string path = pathOfBlock(tokens, complete);
            // Example: "libraryfolders" { "0" { "path" "/a" } "1" "/b" } gives "/a" then "/b"; a
            // numbered block without a path adds nothing, and keys that are not numbers are passed
            // over.
            if (isNumber(key) && !path.empty())
                folders.push_back(path);
            // After an unfinished block the tokens stand somewhere inside it, so the walk stops
            // with what it has.
            if (!complete)
                return folders;
        } else if (kind == KeyValueTokens::Kind::Text) {
            if (isNumber(key))
                folders.push_back(value);
        } else {
            return folders;
        }
    }
}

std::vector<std::string> steamLibraries(const std::vector<std::string>& roots)
{
    std::vector<std::string> libraries;
    std::vector<std::string> seen;
    // Duplicates are found by the resolved path, but the first spelling met is the one kept, so a
    // root keeps its own form even when a later one leads to the same folder.
    const auto add = [&](const std::string& folder) {
        if (!isFolder(folder))
            return;
        const std::string key = canonical(folder);
        for (const std::string& known : seen)
            if (known == key)
                return;
        seen.push_back(key);
        libraries.push_back(folder);
    };
    for (const std::string& root : roots) {
        // A missing root adds nothing, and its libraryfolders.vdf is not looked for.
        if (!isFolder(root))
            continue;
        add(root);
        // Current clients keep the list in steamapps/, older ones in config/.
        for (const char* place : {"/steamapps/libraryfolders.vdf", "/config/libraryfolders.vdf"}) {
            std::string text;
            // Any result of readTextFile other than Read skips that place; a library listed in
            // both files is still added once.
            if (readTextFile(root + place, text) != TextFileRead::Read)
                continue;
            for (const std::string& folder : libraryFoldersIn(text))
                add(folder);
        }
    }
    return libraries;
}

std::optional<std::string> protonPrefix(const std::vector<std::string>& libraries, const std::string& appId)
{
    std::optional<std::string> first;
    for (const std::string& library : libraries) {
        // appId is used as given; the expander passes digits only.
        const std::string prefix = library + "/steamapps/compatdata/" + appId + "/pfx";
        if (!isFolder(prefix))
            continue;
        // Example: with libraries A and B both holding compatdata/<id>/pfx and only B holding the
        // manifest, B's prefix is returned; with no manifest in either, A's prefix is returned.
        if (isFile(library + "/steamapps/appmanifest_" + appId + ".acf"))
            return prefix;
        if (!first)
            first = prefix;
    }
    return first;
}

}  // namespace vesk
