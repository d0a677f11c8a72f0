// Reading and writing ADO connection strings.
#include "db/ConnectionString.h"

#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor::db {

namespace {

// Reads one value starting at i (blanks before it already skipped) up to the
// ';' that ends its field; i is left on that ';' or at the end.
std::string ReadValue(const std::string& s, size_t& i, int entry) {
  // Only a quote in first place opens a quoted value; in ab"c it is an ordinary character.
  if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
    char q = s[i++];
    std::string v;
    for (;;) {
      if (i >= s.size())
        throw EDatabaseError("Connection string: entry " + std::to_string(entry) + " has an unterminated quote");
      if (s[i] == q) {
        // A doubled quote has to be tested before the closing one: "a""b" reads as a"b. The other
        // kind of quote needs no doubling.
        if (i + 1 < s.size() && s[i + 1] == q) {
          v += q;
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      v += s[i++];
    }
    while (i < s.size() && s[i] != ';') {
      if (static_cast<unsigned char>(s[i]) > ' ')
        throw EDatabaseError("Connection string: entry " + std::to_string(entry) + " has text after its quoted value");
      ++i;
    }
    return v;
  }
  // Marks the start before the brace, so that the braces stay part of the value returned.
  size_t b = i;
  if (i < s.size() && s[i] == '{') {
    // ODBC braces: kept with the value; "}}" stands for one '}'.
    ++i;
    while (i < s.size()) {
      // A ';' between braces does not end the field: {a;b} is one value. A "}}" is stepped over as
      // a pair, and both characters stay in the text.
      if (s[i] == '}') {
        if (i + 1 < s.size() && s[i + 1] == '}') {
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      ++i;
    }
  }
  while (i < s.size() && s[i] != ';') ++i;
  return Trim(std::string_view(s).substr(b, i - b));
}

// PWD must be the whole key, while PASSWORD may stand anywhere in it, so "Database Password"
// counts as well.
bool IsSecretKey(const std::string& key) {
  std::string k = UpperCase(Trim(key));
  return k == "PWD" || k.find("PASSWORD") != std::string::npos;
}

bool NeedsQuotes(const std::string& v) {
  if (v.empty()) return false;
  // ReadValue trims an unquoted value, so blanks at either end survive only inside quotes.
  if (static_cast<unsigned char>(v.front()) <= ' ' || static_cast<unsigned char>(v.back()) <= ' ') return true;
  // '=' and braces cannot end the field here, but other readers of the form
  // (ODBC inside Extended Properties) take them for structure.
  return v.find_first_of(";\"'={}") != std::string::npos;
}

}  // namespace

ConnectionString ConnectionString::Parse(const std::string& text) {
  ConnectionString cs;
  size_t i = 0;
  int entry = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ';' || static_cast<unsigned char>(text[i]) <= ' ')) ++i;
    if (i >= text.size()) break;
    ++entry;
    size_t eq = text.find('=', i);
    size_t semi = text.find(';', i);
    // The '=' must come before the next ';': "a;b=1" fails at entry 1 instead of giving a key
    // "a;b".
    if (eq == std::string::npos || (semi != std::string::npos && semi < eq))
      throw EDatabaseError("Connection string: entry " + std::to_string(entry) + " has no '='");
    std::string key = Trim(std::string_view(text).substr(i, eq - i));
    i = eq + 1;
    while (i < text.size() && text[i] != ';' && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    std::string value = ReadValue(text, i, entry);
    // Through Set, a repeated key keeps its first place and spelling but takes the last value:
    // "A=1;a=2" leaves A with 2.
    cs.Set(key, value);
  }
  return cs;
}

// A key present with an empty value gives the empty text, not def.
std::string ConnectionString::Get(const std::string& key, const std::string& def) const {
  for (const auto& [k, v] : items_)
    if (SameText(k, key)) return v;
  return def;
}

bool ConnectionString::Has(const std::string& key) const {
  for (const auto& item : items_)
    if (SameText(item.first, key)) return true;
  return false;
}

void ConnectionString::Set(const std::string& key, const std::string& value) {
  for (auto& item : items_)
    if (SameText(item.first, key)) {
      item.second = value;
      return;
    }
  items_.emplace_back(key, value);
}

void ConnectionString::Remove(const std::string& key) {
  std::erase_if(items_, [&](const auto& item) { return SameText(item.first, key); });
}

std::string ConnectionString::ToString() const {
  std::string out;
  for (const auto& [k, v] : items_) {
    if (!out.empty()) out += ';';
    out += k + "=" + QuoteAdoValue(v);
  }
  return out;
}

std::string ConnectionString::Describe() const {
  std::string out;
  for (const auto& [k, v] : items_) {
    if (IsSecretKey(k)) continue;
    // Tests the text built so far, not the position, so a secret left out in first place leaves no
    // leading ';'.
    if (!out.empty()) out += ';';
    out += k + "=" + QuoteAdoValue(v);
  }
  return out;
}

std::string QuoteAdoValue(const std::string& value) {
  if (!NeedsQuotes(value)) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string QuoteOdbcValue(const std::string& value) {
  // The empty test comes first because front and back need a character; an empty value is then
  // returned without braces.
  bool safe = !value.empty() && value.find_first_of(";{}") == std::string::npos &&
              static_cast<unsigned char>(value.front()) > ' ' && static_cast<unsigned char>(value.back()) > ' ';
  if (safe || value.empty()) return value;
  std::string out = "{";
  for (char c : value) {
    // Only the closing brace is doubled, as it alone could end the value: a}b becomes {a}}b}.
    if (c == '}') out += '}';
    out += c;
  }
  return out + "}";
}

}  // namespace helmsor::db
