#include "batch/LogLines.h"

#include <algorithm>
#include <cstring>
#include <new>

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

std::string EscapeHtmlAttribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

void TLogLines::Append(std::string_view s) {
  if (s.empty()) return;
  if (s.size() > capacity_ - size_) {
    size_t capacity = std::max({size_ + s.size(), capacity_ * 2, size_t{4096}});
    // realloc: a large buffer is moved by remapping its pages, not copied.
    void* grown = std::realloc(text_.get(), capacity);
    if (grown == nullptr) throw std::bad_alloc();
    text_.release();
    text_.reset(static_cast<char*>(grown));
    capacity_ = capacity;
  }
  std::memcpy(text_.get() + size_, s.data(), s.size());
  size_ += s.size();
}

template <typename Fill>
void TLogLines::AddLine(Fill fill) {
  const size_t start = size_;
  starts_.push_back(start);
  try {
    fill();
  } catch (...) {
    size_ = start;  // no half line stays behind
    starts_.pop_back();
    throw;
  }
}

void TLogLines::TakeBack(int count) {
  if (count < 0 || static_cast<size_t>(count) >= starts_.size()) return;
  size_ = starts_[static_cast<size_t>(count)];
  starts_.resize(static_cast<size_t>(count));
}

void TLogLines::Add(std::string_view line) {
  AddLine([&] {
    Append(line);
    Append(kLineEnd);
  });
}

void TLogLines::AddEscaped(const std::string& line) {
  AddLine([&] {
    const std::string_view text(line);
    size_t at = 0;
    while (at < text.size()) {
      size_t end = PlainEnd(line, at);
      Append(text.substr(at, end - at));
      if (end == text.size()) break;
      char c = text[end];
      Append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
      at = end + 1;
    }
    Append(kLineEnd);
  });
}

std::string_view TLogLines::operator[](int i) const {
  size_t begin = starts_[static_cast<size_t>(i)];
  size_t end = static_cast<size_t>(i) + 1 < starts_.size() ? starts_[static_cast<size_t>(i) + 1] : size_;
  return Text().substr(begin, end - begin - kLineEnd.size());
}

}  // namespace helmsor
