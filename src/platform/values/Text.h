// Small text rules shared everywhere: trimming as the ERP trims (blanks and
// control characters, i.e. every byte up to ' '), ASCII case, identifiers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace helmsor {

inline bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

inline std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsTrimmed(s[b])) ++b;
  while (e > b && IsTrimmed(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Trim without a copy, for a text the caller owns.
inline void TrimInPlace(std::string& s) {
  size_t e = s.size();
  while (e > 0 && IsTrimmed(s[e - 1])) --e;
  s.erase(e);
  size_t b = 0;
  while (b < s.size() && IsTrimmed(s[b])) ++b;
  s.erase(0, b);
}

// True when trimming leaves nothing.
inline bool IsBlank(std::string_view s) {
  for (char c : s)
    if (!IsTrimmed(c)) return false;
  return true;
}

// The lines of a settings file (INI, registry export), cut at CR, LF or CR LF
// and trimmed, without blank lines and ';' comment lines.
inline std::vector<std::string> ContentLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty() && line[0] != ';') lines.push_back(std::move(line));
  }
  return lines;
}

inline std::string UpperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// ASCII letters only: bytes of a multi-byte code page keep their values.
inline std::string LowerCase(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x == y) continue;  // the usual case: names written alike
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The standard SQL string literal: quotes around, every quote inside doubled,
// so the value stays data. A quote byte is never part of a GB or BIG5
// double-byte character, so doubling bytes is safe in every code page.
inline void AppendQuotedStr(std::string& out, std::string_view s) {
  out += '\'';
  for (size_t from = 0;;) {
    size_t q = s.find('\'', from);
    out.append(s.substr(from, q == std::string_view::npos ? std::string_view::npos : q + 1 - from));
    if (q == std::string_view::npos) break;
    out += '\'';
    from = q + 1;
  }
  out += '\'';
}

inline std::string QuotedStr(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  AppendQuotedStr(out, s);
  return out;
}

// Letters, digits and underscores only, not empty: the only form in which a
// database name may reach SQL text.
inline bool IsPlainIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// A control character (C0 or DEL) written visibly: \n, \r, \t, else \xHH,
// so a text shown on one line cannot break it. No lead or trail byte of a
// multi-byte character in UTF-8, GBK or BIG5 is a control character.
inline bool IsControlChar(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }
inline std::string_view VisibleControl(char c, char (&buffer)[5]) {
  switch (c) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  const auto byte = static_cast<unsigned char>(c);
  buffer[0] = '\\';
  buffer[1] = 'x';
  buffer[2] = kHex[byte >> 4];
  buffer[3] = kHex[byte & 0xF];
  return {buffer, 4};
}

}  // namespace helmsor
