// The statement check of "SimpleSQL": one SELECT that only reads, nothing
// after it.
#include <string>
#include <vector>

#include "TolvanS.h"
#include "platform/values/Text.h"

namespace helmsor::tolvan {

namespace {

bool WordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The words of the text outside quoted texts and names, in capitals.
std::vector<std::string> Words(const std::string& plain) {
  std::vector<std::string> out;
  for (size_t i = 0; i < plain.size();) {
    if (!WordChar(plain[i])) {
      ++i;
      continue;
    }
    size_t b = i;
    while (i < plain.size() && WordChar(plain[i])) ++i;
    out.push_back(UpperCase(plain.substr(b, i - b)));
  }
  return out;
}

}  // namespace

std::string WhyNotSingleSelect(const std::string& sql) {
  // plain: the text with every quoted text or name blanked out. A statement
  // may have one closing semicolon; anything after it, and comments that
  // could hide something, are refused.
  std::string plain;
  char quote = 0;
  std::string t = Trim(sql);
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (quote) {
      if (c == quote) quote = 0;
      plain += ' ';
      continue;
    }
    char next = i + 1 < t.size() ? t[i + 1] : '\0';
    if (c == '\'' || c == '"' || c == '[') {
      quote = c == '[' ? ']' : c;
      plain += ' ';
    } else if (c == ';') {
      if (!Trim(std::string_view(t).substr(i + 1)).empty()) return "more than one statement";
      break;
    } else if ((c == '-' && next == '-') || (c == '/' && next == '*')) {
      return "comments are not accepted";
    } else {
      plain += c;
    }
  }
  if (quote) return "a quoted text or name is not closed";
  std::vector<std::string> words = Words(plain);
  if (words.empty()) return "the statement is empty";
  std::string head = Trim(plain);
  if (words[0] != "SELECT" || !SameText(std::string_view(head).substr(0, 6), "SELECT"))
    return "only a SELECT statement is accepted";
  for (const std::string& w : words)
    if (w == "INTO") return "SELECT ... INTO writes a table";
  return {};
}

}  // namespace helmsor::tolvan
