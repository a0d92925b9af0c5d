#pragma once
#include "catalogue/GameEntry.h"
#include "catalogue/Placeholders.h"

#include <string>

namespace vesk {

// What became of one definition file, for the reader's callers and the
// definition report.
enum class DefinitionState {
    Listed,          // accepted
    NotInstalled,    // the check file does not open; detail: its full path
    NotADefinition,  // the first line is not the header; detail: how
    NoEntry,         // an end marker before the title, folder or check line
    Placeholder,     // the folder line names what cannot be found; detail: which and why
    EndsEarly,       // the lines end before an end marker; detail: the error text
    Unreadable,      // cannot be opened, not a file, or too large; detail: the error text
    TitleRefused,    // accepted, but a backup refuses its title; detail: why (the report's, never the reader's)
};

struct DefinitionReading {
    DefinitionState state = DefinitionState::Listed;
    std::string detail;

    // The reader's errors: the file could not be read, or was cut short.
    bool failed() const { return state == DefinitionState::EndsEarly || state == DefinitionState::Unreadable; }
};

// CheckFileRule::Ignored accepts a well-formed file whether or not its check file
// opens: a restore looks for games that need not be installed yet.
enum class CheckFileRule { MustOpen, Ignored };

// Reads the definition file `fileName` (relative to the current directory)
// into `entry`, its folder line's placeholders expanded by `placeholders`.
// A file that is not accepted leaves in `entry` whatever was taken before
// the rejection. Raises nothing: an unreadable or cut-short file comes back
// as such with the error's text.
DefinitionReading examineDefinition(const std::string& fileName, GameEntry& entry, PlaceholderExpander& placeholders,
    CheckFileRule check = CheckFileRule::MustOpen);

// The same, true when accepted and false when rejected silently. Raises
// "ﾌｧｲﾙ <fileName> は開けません" (or "… は大きすぎて開けません") when the file
// cannot be read, and "ﾘｽﾄのｲﾝﾃﾞｯｸｽが範囲を超えています" when its lines end
// before the reader stops.
bool readGameDefinition(const std::string& fileName, GameEntry& entry, PlaceholderExpander& placeholders,
    CheckFileRule check = CheckFileRule::MustOpen);

}  // namespace vesk
