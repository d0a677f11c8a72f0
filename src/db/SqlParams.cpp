// Finds the ":name" parameters of an SQL text and rewrites them to '?'.
//
// Only the text outside string literals, quoted identifiers and comments is
// looked at; "::" (a cast on PostgreSQL) is copied as it is.
#include "db/SqlParams.h"

#include <string_view>

#include "platform/values/Text.h"

namespace helmsor::db {

namespace {

bool IsNameByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Bytes of 0x80 and above belong to double-byte characters of the code page
  // (GB, BIG5) and may be part of a name; neither code page uses ':' as a
  // trailing byte.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         u >= 0x80;
}

// Position just past a run that starts at i and ends with close; a doubled
// close inside (as '' in a literal) does not end it. An unterminated run ends
// with the text.
size_t SkipQuoted(const std::string& s, size_t i, char close, bool* closed = nullptr) {
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != close) continue;
    if (j + 1 < s.size() && s[j + 1] == close) {
      ++j;
      continue;
    }
    if (closed) *closed = true;
    return j + 1;
  }
  if (closed) *closed = false;
  return s.size();
}

size_t SkipLineComment(const std::string& s, size_t i) {
  size_t e = s.find_first_of("\r\n", i);
  return e == std::string::npos ? s.size() : e;
}

size_t SkipBlockComment(const std::string& s, size_t i) {
  size_t e = s.find("*/", i + 2);
  return e == std::string::npos ? s.size() : e + 2;
}

}  // namespace

namespace {

// The bytes that may start a literal, a quoted name, a comment or a
// parameter; the scan skips every other byte without looking closer.
struct SpecialBytes {
  bool is[256] = {};
  SpecialBytes() {
    for (unsigned char c : std::string_view("'\"[-/:")) is[c] = true;
  }
};
const SpecialBytes kSpecial;

// One pass over the text: its positional form, and the names in order.
void Scan(const std::string& sql, std::string& positional, std::vector<std::string>& names) {
  positional.reserve(positional.size() + sql.size());
  // The text between parameters is copied in one piece, not byte by byte.
  size_t copied = 0;
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    while (i < n && !kSpecial.is[static_cast<unsigned char>(sql[i])]) ++i;
    if (i == n) break;
    char c = sql[i];
    size_t next = i + 1;
    if (c == '\'' || c == '"') {
      next = SkipQuoted(sql, i, c);
    } else if (c == '[') {
      next = SkipQuoted(sql, i, ']');
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      next = SkipLineComment(sql, i);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      next = SkipBlockComment(sql, i);
    } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
      next = i + 2;
    } else if (c == ':' && i + 1 < n && IsNameByte(sql[i + 1])) {
      size_t e = i + 1;
      while (e < n && IsNameByte(sql[e])) ++e;
      names.push_back(sql.substr(i + 1, e - i - 1));
      positional.append(sql, copied, i - copied);
      positional += '?';
      copied = i = e;
      continue;
    }
    i = next;
  }
  positional.append(sql, copied, n - copied);
}

}  // namespace

std::string_view FirstWordOf(std::string_view sql) {
  size_t b = 0, e = sql.size();
  while (b < e && static_cast<unsigned char>(sql[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(sql[e - 1]) <= ' ') --e;
  std::string_view word = sql.substr(b, e - b);
  return word.substr(0, word.find(' '));
}

ParsedSql ParseSqlParams(const std::string& sql) {
  ParsedSql out;
  Scan(sql, out.positional, out.names);
  return out;
}

SqlTemplate::SqlTemplate(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {
  if (pieces_.empty()) pieces_.emplace_back();
  for (size_t k = 0; k < pieces_.size(); ++k) {
    size_t before = names_.size();
    Scan(pieces_[k], positional_, names_);
    for (size_t p = before; p < names_.size(); ++p) slots_.push_back(static_cast<int>(p));
    if (k + 1 == pieces_.size()) break;
    positional_ += '?';
    slots_.push_back(-1 - static_cast<int>(k));
  }
}

void SqlTemplate::Text(const std::vector<std::string>& values, std::string& out) const {
  out.clear();
  for (size_t k = 0; k < pieces_.size(); ++k) {
    out.append(pieces_[k]);
    if (k < values.size()) AppendQuotedStr(out, values[k]);
  }
}

}  // namespace helmsor::db
