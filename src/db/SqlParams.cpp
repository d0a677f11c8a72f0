// Finds the ":name" parameters of an SQL text and rewrites them to '?'.
//
// Only the text outside string literals, quoted identifiers and comments is
// looked at; "::" (a cast on PostgreSQL) is copied as it is.
#include "db/SqlParams.h"

#include <cstring>
#include <string_view>

#include "platform/Text.h"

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

// Whether the literal starting at i stands where a value operand goes: after
// an operator, a comma or an opening parenthesis (SET A='x', VALUES ('x'),
// B IN ('x','y'), C<>'x'). A literal after a word keeps its place: it may be
// a prefixed or typed form (X'00', E'a', N'a', DATE '2024-01-01') that a
// parameter cannot stand for, or sit where an engine types a parameter
// differently from a literal (SELECT 'a', LIKE 'a%', THEN 'a').
bool TakesValueOperand(const std::string& s, size_t i) {
  while (i > 0 && (s[i - 1] == ' ' || s[i - 1] == '\t' || s[i - 1] == '\r' || s[i - 1] == '\n')) --i;
  if (i == 0) return false;
  switch (s[i - 1]) {
    case '=': case '<': case '>': case ',': case '(': case '+': case '-': case '*': case '/': case '%': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {

// A literal's value: its body with each doubled quote taken as one. The
// string is reused, so that a value put in anew keeps its storage.
void AssignUndoubled(std::string& value, std::string_view body) {
  value.assign(body);
  for (size_t k = value.find('\''); k != std::string::npos; k = value.find('\'', k + 1)) value.erase(k, 1);
}

// The bytes that may start a literal, a quoted name, a comment or a
// parameter; the scan skips every other byte without looking closer.
struct SpecialBytes {
  bool is[256] = {};
  SpecialBytes() {
    for (unsigned char c : std::string_view("'\"[-/:")) is[c] = true;
  }
};
const SpecialBytes kSpecial;

// One pass over the text; literals are lifted only when lift is set.
LiftedSql Scan(const std::string& sql, bool lift, std::vector<std::string>* names) {
  LiftedSql out;
  out.positional.reserve(sql.size());
  // Room for a usual statement's values, so that they are not moved as the
  // lists grow.
  out.slots.reserve(16);
  if (lift) {
    out.literals.reserve(16);
    out.spans.reserve(16);
  }
  // The text between parameters is copied in one piece, not byte by byte:
  // every row of a run whose statement text changes parses it again.
  size_t copied = 0;
  size_t i = 0;
  const size_t n = sql.size();
  while (i < n) {
    while (i < n && !kSpecial.is[static_cast<unsigned char>(sql[i])]) ++i;
    if (i == n) break;
    char c = sql[i];
    size_t next = i + 1;
    if (c == '\'' && lift && TakesValueOperand(sql, i)) {
      bool closed = false;
      next = SkipQuoted(sql, i, c, &closed);
      if (closed) {  // an unclosed literal is left for the engine to refuse
        std::string value;
        AssignUndoubled(value, std::string_view(sql).substr(i + 1, next - i - 2));
        out.positional.append(sql, copied, i - copied);
        out.positional += '?';
        out.slots.push_back(-1 - static_cast<int>(out.literals.size()));
        out.literals.push_back(std::move(value));
        out.spans.emplace_back(i + 1, next - 1);
        copied = i = next;
        continue;
      }
    }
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
      out.slots.push_back(static_cast<int>(names->size()));
      names->push_back(sql.substr(i + 1, e - i - 1));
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

bool IsDataStatement(const std::string& sql) {
  size_t b = 0;
  while (b < sql.size() && static_cast<unsigned char>(sql[b]) <= ' ') ++b;
  size_t e = b;
  while (e < sql.size() && static_cast<unsigned char>(sql[e]) > ' ' && sql[e] != '(') ++e;
  std::string_view word(sql.data() + b, e - b);
  return SameText(word, "SELECT") || SameText(word, "INSERT") || SameText(word, "UPDATE") || SameText(word, "DELETE");
}

}  // namespace

ParsedSql ParseSqlParams(const std::string& sql) {
  ParsedSql out;
  out.positional = Scan(sql, false, &out.names).positional;
  return out;
}

LiftedSql LiftSqlLiterals(const std::string& sql) {
  std::vector<std::string> names;
  LiftedSql out = Scan(sql, IsDataStatement(sql), &names);
  out.names = std::move(names);
  return out;
}

namespace {

// The first position at or after i where the texts (of one size) differ, or
// their size. Equal blocks are passed over with memcmp.
size_t NextDifference(const std::string& a, const std::string& b, size_t i) {
  constexpr size_t kBlock = 32;
  const size_t n = a.size();
  while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0) i += kBlock;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

bool RefreshLiftedLiterals(const std::string& from, const std::string& to, LiftedSql& lifted) {
  if (from.size() != to.size()) return false;
  const auto& spans = lifted.spans;
  // Every difference must lie in a literal whose quotes stayed put; the
  // values are replaced only once that holds for all of them.
  constexpr size_t kMaxChanged = 16;
  size_t changed[kMaxChanged];
  size_t count = 0;
  size_t k = 0;
  for (size_t i = NextDifference(from, to, 0); i < from.size(); ++k) {
    while (k < spans.size() && spans[k].second <= i) ++k;
    if (k == spans.size() || spans[k].first > i || count == kMaxChanged) return false;
    const auto [begin, end] = spans[k];
    for (size_t j = begin; j < end; ++j)
      if ((from[j] == '\'') != (to[j] == '\'')) return false;
    changed[count++] = k;
    i = NextDifference(from, to, end);
  }
  for (size_t c = 0; c < count; ++c) {
    const auto [begin, end] = spans[changed[c]];
    AssignUndoubled(lifted.literals[changed[c]], std::string_view(to).substr(begin, end - begin));
  }
  return true;
}

}  // namespace helmsor::db
