#include "batch/LogLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/values/Text.h"

namespace helmsor {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool NeedsEscape(char c) { return c == '&' || c == '<' || c == '>' || IsControlChar(c); }

// Sixteen bytes at a time, in the compiler's vector types (SSE2 on x86-64).
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// True when one of the sixteen bytes at p needs escaping: below 0x20, DEL,
// '&', '<' or '>'.
bool AnyToEscape(const char* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  const auto hit = (v < 0x20) | (v == 0x7F) | (v == '&') | (v == '<') | (v == '>');
  uint64_t halves[2];
  std::memcpy(halves, &hit, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The end of the run of bytes in [at, to) that are written as they are. Most
// lines hold nothing else: they are scanned sixteen bytes at a time.
size_t PlainEnd(const std::string& text, size_t at, size_t to) {
  constexpr size_t kBlock = sizeof(Bytes16);
  while (to - at >= kBlock && !AnyToEscape(text.data() + at)) at += kBlock;
  // The rest as the last block of the range, overlapping what was scanned.
  if (to - at < kBlock && to >= kBlock && !AnyToEscape(text.data() + to - kBlock)) return to;
  while (at < to && !NeedsEscape(text[at])) ++at;
  return at;
}

// How a byte that is not written as it is appears: an entity for markup, a
// visible escape for a control character, so a text cannot start a line of
// its own in the log.
std::string_view EscapeOf(char c, char (&buffer)[5]) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return VisibleControl(c, buffer);
  }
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

void TLogLines::AddEscaped(const std::string& line, Breaks breaks) {
  AddLine([&] {
    size_t from = 0;
    if (breaks == Breaks::Kept) {
      // The pieces between the CR LF pairs are escaped; the pairs stay.
      for (size_t pair; (pair = line.find(kLineEnd, from)) != std::string::npos; from = pair + kLineEnd.size()) {
        AppendEscaped(line, from, pair);
        Append(kLineEnd);
      }
    }
    AppendEscaped(line, from, line.size());
    Append(kLineEnd);
  });
}

void TLogLines::AddMarked(std::string_view open, const std::string& text, std::string_view close) {
  AddLine([&] {
    Append(open);
    AppendEscaped(text, 0, text.size());
    Append(close);
    Append(kLineEnd);
  });
}

void TLogLines::AppendEscaped(const std::string& line, size_t at, size_t to) {
  while (at < to) {
    size_t end = PlainEnd(line, at, to);
    Append(std::string_view(line).substr(at, end - at));
    if (end == to) break;
    char buffer[5];
    Append(EscapeOf(line[end], buffer));
    at = end + 1;
  }
}

std::string_view TLogLines::operator[](int i) const {
  size_t begin = starts_[static_cast<size_t>(i)];
  size_t end = static_cast<size_t>(i) + 1 < starts_.size() ? starts_[static_cast<size_t>(i) + 1] : size_;
  return Text().substr(begin, end - begin - kLineEnd.size());
}

}  // namespace helmsor
