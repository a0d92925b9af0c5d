#pragma once
#include "catalogue/DefinitionReport.h"

#include <ostream>
#include <string>
#include <vector>

namespace vesk {

// The argument that prints the definition report on standard output instead
// of starting the program. It holds no "b", so it never selects a batch run.
inline constexpr const char* DefinitionReportArgument = "--check-definitions";

bool hasDefinitionReportArgument(const std::vector<std::string>& arguments);

// The report on the program's DataFile/, titles checked as a backup checks
// them. Raises the I/O error when the folder cannot be read.
std::vector<DefinitionReportLine> examineDefinitionFolder();

// Writes the report to `out`; 0, or 1 with the error on `error` when the
// definition folder cannot be read.
int printDefinitionReport(std::ostream& out, std::ostream& error);

}  // namespace vesk
