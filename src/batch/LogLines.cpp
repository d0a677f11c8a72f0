#include "batch/LogLines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "batch/PlainBytes.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool NeedsEscape(char c) { return c == '&' || c == '<' || c == '>' || IsControlChar(c); }

// The bytes written as they are: all but '&', '<', '>' and the control
// characters (below 0x20, DEL).
struct LogPlain {
  static bool Any(plain::Bytes16 v) {
    return plain::AnySet((v < 0x20) | (v == 0x7F) | (v == '&') | (v == '<') | (v == '>'));
  }
  static bool Byte(unsigned char c) { return !NeedsEscape(static_cast<char>(c)); }
};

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

// Hands put the text as the log shows it, in pieces: runs of plain bytes and
// the escapes between them.
template <typename Put>
void Escape(std::string_view text, Put put) {
  while (!text.empty()) {
    const size_t end = plain::PlainEnd<LogPlain>(text.data(), text.size());
    put(text.substr(0, end));
    if (end == text.size()) break;
    char buffer[5];
    put(EscapeOf(text[end], buffer));
    text.remove_prefix(end + 1);
  }
}

}  // namespace

TLogFormat::TLogFormat(std::string_view format) {
  std::string piece;
  auto put = [&](std::string_view s) { piece.append(s); };
  // As the job's own formatting reads a format: "%S" is a value, any other
  // '%' is text.
  size_t from = 0;
  for (size_t at = format.find('%'); at != std::string_view::npos && at + 1 < format.size();
       at = format.find('%', at + 1)) {
    if (format[at + 1] != 'S') continue;
    Escape(format.substr(from, at - from), put);
    pieces_.push_back(std::move(piece));
    piece.clear();
    from = at + 2;
    at = from - 1;
  }
  Escape(format.substr(from), put);
  pieces_.push_back(std::move(piece));
}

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

void TLogLines::Grow(size_t more) {
  size_t capacity = std::max({size_ + more, capacity_ * 2, size_t{4096}});
  // realloc: a large buffer is moved by remapping its pages, not copied.
  void* grown = std::realloc(text_.get(), capacity);
  if (grown == nullptr) throw std::bad_alloc();
  text_.release();
  text_.reset(static_cast<char*>(grown));
  capacity_ = capacity;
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
        AppendEscaped(std::string_view(line).substr(from, pair - from));
        Append(kLineEnd);
      }
    }
    AppendEscaped(std::string_view(line).substr(from));
    Append(kLineEnd);
  });
}

void TLogLines::AddMarked(std::string_view open, const std::string& text, std::string_view close) {
  AddLine([&] {
    Append(open);
    AppendEscaped(text);
    Append(close);
    Append(kLineEnd);
  });
}

void TLogLines::AppendEscaped(std::string_view text) {
  Escape(text, [this](std::string_view s) { Append(s); });
}

void TLogLines::AddFormatted(const TLogFormat& format, std::span<const std::string_view> values) {
  AddLine([&] {
    const std::vector<std::string>& pieces = format.pieces_;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0 && i <= values.size()) {
        // A value (a key of the row) is plain nearly always: checked and
        // copied in one pass.
        const std::string_view v = values[i - 1];
        if (v.size() > capacity_ - size_) Grow(v.size());
        if (plain::CopyIfPlain<LogPlain>(v.data(), v.size(), text_.get() + size_))
          size_ += v.size();
        else
          AppendEscaped(v);
      }
      Append(pieces[i]);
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
