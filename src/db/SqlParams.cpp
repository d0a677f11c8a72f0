// Finds the ":name" parameters of an SQL text and rewrites them to '?'.
//
// Only the text outside string literals, quoted identifiers and comments is
// looked at; "::" (a cast on PostgreSQL) is copied as it is.
#include "db/SqlParams.h"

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
size_t SkipQuoted(const std::string& s, size_t i, char close) {
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != close) continue;
    if (j + 1 < s.size() && s[j + 1] == close) {
      ++j;
      continue;
    }
    return j + 1;
  }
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

ParsedSql ParseSqlParams(const std::string& sql) {
  ParsedSql out;
  out.positional.reserve(sql.size());
  // The text between parameters is copied in one piece, not byte by byte:
  // every row of a run whose statement text changes parses it again.
  size_t copied = 0;
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    size_t next = i + 1;
    if (c == '\'' || c == '"') {
      next = SkipQuoted(sql, i, c);
    } else if (c == '[') {
      next = SkipQuoted(sql, i, ']');
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      next = SkipLineComment(sql, i);
    } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
      next = SkipBlockComment(sql, i);
    } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
      next = i + 2;
    } else if (c == ':' && i + 1 < sql.size() && IsNameByte(sql[i + 1])) {
      size_t e = i + 1;
      while (e < sql.size() && IsNameByte(sql[e])) ++e;
      out.names.push_back(sql.substr(i + 1, e - i - 1));
      out.positional.append(sql, copied, i - copied);
      out.positional += '?';
      copied = i = e;
      continue;
    }
    i = next;
  }
  out.positional.append(sql, copied, sql.size() - copied);
  return out;
}

}  // namespace helmsor::db
