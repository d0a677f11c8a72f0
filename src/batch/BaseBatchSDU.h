// BaseBatchSDU: routines that work over a batch data module from outside it.
#pragma once

#include <string>

namespace helmsor {

class TdmBatch;

// Qualifies the "$$" placeholder line by line in the SQL text of the query
// component named queryName (any case; "All" for every query) with prefix,
// in the module's dialect. Lines without the placeholder keep their form;
// changed lines are trimmed.
void ApplyTablePrefixByLine(TdmBatch& module, const std::string& queryName, const std::string& prefix);

}  // namespace helmsor

namespace helmsor {

// The SQL Server release named by a version text: "6.5" when it holds
// " 6.50", else "7.0" when it holds " 7.00", else "8.0".
std::string SqlVersionFromText(const std::string& versionText);

}  // namespace helmsor
