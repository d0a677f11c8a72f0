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

// The text of a data statement (SELECT, INSERT, UPDATE, DELETE) with its
// string literals in value positions (after an operator, a comma or an
// opening parenthesis) turned into a '?' as well, for backends that bind a
// text exactly as they read such a literal (SQLite, PostgreSQL). Statements
// that differ only in those values (an audited statement carries its time
// stamp as a literal) then share one compiled statement. Other statements,
// and literals after a word (X'00', DATE '2024-01-01', LIKE 'a%'), keep
// their literals in place.
struct LiftedSql {
  std::string positional;
  // One entry per '?', in order: k >= 0 is the k-th named parameter, k < 0
  // the literal literals[-1 - k].
  std::vector<int> slots;
  std::vector<std::string> literals;  // their values, quotes undoubled
  // Where each literal's body (between its quotes) lies in the text.
  std::vector<std::pair<size_t, size_t>> spans;
  std::vector<std::string> names;  // the named parameters, as ParseSqlParams gives them
};

LiftedSql LiftSqlLiterals(const std::string& sql);

// For a text that differs from the one `lifted` was made of only inside
// lifted literals, with every quote where it was (a fresh time stamp in the
// same statement): puts the new values into `lifted` and answers true, as
// LiftSqlLiterals(to) would have given. Otherwise answers false and leaves
// `lifted` as it was.
bool RefreshLiftedLiterals(const std::string& from, const std::string& to, LiftedSql& lifted);

}  // namespace helmsor::db
