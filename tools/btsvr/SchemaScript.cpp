/*
 * Cuts a schema script into statements line by line and picks the table names out of them.
 * SchemaTables works on the output of SchemaStatements, so a CREATE TABLE inside a comment yields
 * no name.
 */
#include "SchemaScript.h"

#include <regex>
#include <sstream>

namespace btsvr {

std::vector<std::string> SchemaStatements(const std::string& script) {
  std::vector<std::string> out;
  std::istringstream in(script);
  std::string statement;
  for (std::string line; std::getline(in, line);) {
    size_t comment = line.find("--");
    if (comment != std::string::npos) line.erase(comment);
    size_t end = line.find_last_not_of(" \t\r");
    if (end == std::string::npos) continue;
    statement += line + "\n";
    // Only the last visible character of a line can end a statement: "a; b" stays open, "a; b;"
    // closes as one.
    if (line[end] == ';') {
      out.push_back(statement);
      statement.clear();
    }
  }
  // Text after the last ';' still counts as a statement.
  if (statement.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(statement);
  return out;
}

std::vector<std::string> SchemaTables(const std::string& script) {
  static const std::regex create(R"(CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?([A-Za-z_][A-Za-z0-9_]*))",
                                 std::regex::icase);
  std::vector<std::string> out;
  for (const std::string& st : SchemaStatements(script)) {
    std::smatch m;
    if (std::regex_search(st, m, create)) out.push_back(m[1]);
  }
  return out;
}

}  // namespace btsvr
