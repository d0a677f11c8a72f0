// Named parameters in SQL text: ":name" marks a parameter. Parsing skips
// string literals, quoted identifiers, comments and "::" casts; each occurrence
// is one position, in order, and is rewritten to "?" for the backends.
#pragma once

#include <string>
#include <vector>

namespace helmsor::db {

struct ParsedSql {
  std::string positional;           // the text with every parameter replaced by '?'
  std::vector<std::string> names;   // one per '?', in order, as written
};

ParsedSql ParseSqlParams(const std::string& sql);

}  // namespace helmsor::db
