// Named parameters in SQL text: ":name" marks a parameter. Parsing skips
// string literals, quoted identifiers, comments and "::" casts; each occurrence
// is one position, in order, and is rewritten to "?" for the backends.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace helmsor::db {

struct ParsedSql {
  std::string positional;           // the text with every parameter replaced by '?'
  std::vector<std::string> names;   // one per '?', in order, as written
};

ParsedSql ParseSqlParams(const std::string& sql);

// The first word of the text with its blanks (bytes up to ' ') trimmed from
// both ends: everything up to the first space. What kind of statement a text
// is (SELECT, UPDATE, ...) is read from it.
std::string_view FirstWordOf(std::string_view sql);

// A statement whose text stays from run to run but for a few values between
// its fixed pieces, as an audited statement and its time stamp: the text is
// pieces[0], value 0 as an SQL string literal, pieces[1], ... The framework
// says which parts change, so a backend that binds a text as it reads the
// literal compiles the statement once, with a '?' for each value, and every
// run only binds the values anew. Immutable once made; shared by the queries
// that run it.
class SqlTemplate {
 public:
  explicit SqlTemplate(std::vector<std::string> pieces);
  const std::vector<std::string>& Pieces() const { return pieces_; }
  size_t ValueCount() const { return pieces_.size() - 1; }
  // The text with the values in place (quotes doubled), into out.
  void Text(const std::vector<std::string>& values, std::string& out) const;
  // The compiled form: ':name' parameters of the pieces and the values
  // between them as '?', in text order.
  const std::string& Positional() const { return positional_; }
  // One entry per '?': k >= 0 is the k-th named parameter, k < 0 the value
  // -1 - k.
  const std::vector<int>& Slots() const { return slots_; }
  const std::vector<std::string>& Names() const { return names_; }

 private:
  std::vector<std::string> pieces_;
  std::string positional_;
  std::vector<int> slots_;
  std::vector<std::string> names_;
};

}  // namespace helmsor::db
