// The schema scripts of schema/<product>/ as btsvr runs them: split into
// statements (each ends with ';' at the end of a line; "--" starts a
// comment) and the tables each creates. This is the "create the schema's
// tables" step of an installation; the scripts themselves are embedded in
// btsvr (DemoSchema.h).
#pragma once

#include <string>
#include <vector>

namespace btsvr {

std::vector<std::string> SchemaStatements(const std::string& script);
// The names of "CREATE TABLE [IF NOT EXISTS] NAME", in the script's order.
std::vector<std::string> SchemaTables(const std::string& script);

}  // namespace btsvr
