/*
 * Runs the definition check from the command line: examineDefinitionFolder reads DataFile under
 * the program folder, and printDefinitionReport writes the report's text or, on any
 * std::exception, the folder path and the message.
 */
#include "app/DefinitionReportOption.h"

#include "archive/TaskChecks.h"
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <exception>

namespace vesk {

bool hasDefinitionReportArgument(const std::vector<std::string>& arguments)
{
    // Only an exact match counts; this argument is not lowercased the way the batch switch is.
    return std::find(arguments.begin(), arguments.end(), DefinitionReportArgument) != arguments.end();
}

std::vector<DefinitionReportLine> examineDefinitionFolder()
{
    PlaceholderExpander placeholders;
    return definitionReport(programFolder() + "DataFile", refuseTitle, placeholders);
}

int printDefinitionReport(std::ostream& out, std::ostream& error)
{
    try {
        out << definitionReportText(examineDefinitionFolder()) << std::flush;
        return 0;
    } catch (const std::exception& failure) {
        error << "vesk: " << programFolder() << "DataFile: " << failure.what() << std::endl;
        return 1;
    }
}

}  // namespace vesk
