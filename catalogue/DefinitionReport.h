#pragma once
#include "catalogue/GameDefinition.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesk {

// Why a backup would refuse a game's title, or nothing.
using TitleCheck = std::function<std::optional<std::string>(const std::string& title)>;

// One file of the definition folder and what became of it.
struct DefinitionReportLine {
    std::string fileName;
    DefinitionState state = DefinitionState::Listed;
    std::string title;   // when the reader got that far
    std::string detail;  // the check path, the reason or the error text
};

// Every file the game list examines in `definitionFolder`, in its order, read
// by the game list's rules; an accepted game whose title `refuseTitle`
// refuses is TitleRefused. Like the game list, it reads from inside the
// folder (each file by its bare name, a relative folder line below the
// definition folder); the current directory is put back afterwards. A folder
// that cannot be entered raises the I/O error.
std::vector<DefinitionReportLine> definitionReport(
    const std::string& definitionFolder, const TitleCheck& refuseTitle, PlaceholderExpander& placeholders);

// The state as the report words it.
std::string definitionStateText(DefinitionState state);

// The report as text, for a terminal: a count of listed games, then one
// line per file, "name: state (detail)".
std::string definitionReportText(const std::vector<DefinitionReportLine>& report);

}  // namespace vesk
