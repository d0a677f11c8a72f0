#include "batch/LogLines.h"

#include <cstring>

namespace helmsor {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool IsMarkup(char c) { return c == '&' || c == '<' || c == '>'; }

// The end of the run of bytes from `at` without markup. Most lines hold none:
// the scan is the C library's vectorised one on the terminated text, and the
// byte loop only goes on past a NUL inside it.
size_t PlainEnd(const std::string& text, size_t at) {
  at += std::strcspn(text.c_str() + at, "&<>");
  while (at < text.size() && !IsMarkup(text[at])) ++at;
  return at;
}

}  // namespace

void TLogLines::Add(std::string_view line) {
  starts_.push_back(text_.size());
  text_.append(line).append(kLineEnd);
}

void TLogLines::AddEscaped(const std::string& line) {
  starts_.push_back(text_.size());
  size_t at = 0;
  while (at < line.size()) {
    size_t end = PlainEnd(line, at);
    text_.append(line, at, end - at);
    if (end == line.size()) break;
    char c = line[end];
    text_.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
    at = end + 1;
  }
  text_.append(kLineEnd);
}

std::string_view TLogLines::operator[](int i) const {
  size_t begin = starts_[static_cast<size_t>(i)];
  size_t end = static_cast<size_t>(i) + 1 < starts_.size() ? starts_[static_cast<size_t>(i) + 1] : text_.size();
  return std::string_view(text_).substr(begin, end - begin - kLineEnd.size());
}

}  // namespace helmsor
