// TLogLines: the run log's lines, held as the file will hold them.
//
// Every line is kept in one buffer followed by CR LF, so the buffer is the
// log file's text and a line costs its bytes and an offset, not a heap block
// of its own (a run of a hundred thousand rows logs several lines for each).
// The buffer grows in place where the C library can move its pages rather
// than copy them, so holding the log costs about its size and no more.
// Lines are added, and only the last ones taken back; a line may itself hold
// line breaks where its caller asks for them. Raises std::bad_alloc when memory runs out; the lines added
// before stay whole.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace helmsor {

// A text made safe inside a double-quoted HTML attribute: &, <, > and " as
// entities.
std::string EscapeHtmlAttribute(std::string_view text);

// A line of fixed text with values to put in at its %S signs (a '%' before
// anything else is text), its text escaped once as TLogLines::AddEscaped
// escapes it. A job that logs the same line for every row with the row's
// values keeps one.
class TLogFormat {
 public:
  explicit TLogFormat(std::string_view format);
  TLogFormat() : pieces_(1) {}  // the empty line

 private:
  friend class TLogLines;
  std::vector<std::string> pieces_;  // the escaped text around the %S signs: one more than the signs
};

class TLogLines {
 public:
  // The line must not be a part of this log's own text.
  void Add(std::string_view line);
  // What AddEscaped does with the CR LF pairs of a text.
  enum class Breaks {
    Visible,  // written as \r\n like every other control character
    Kept,     // kept, so the text spans several lines (the result message)
  };
  // Adds the line with &, < and > written as HTML entities and control
  // characters as visible escapes (\n, \r, \t, \x07), so a page operators
  // open shows texts from the database or the caller as text and such a
  // text cannot forge lines of the log.
  void AddEscaped(const std::string& line, Breaks breaks = Breaks::Visible);
  // Adds the format's line with values[i] at its i-th %S sign (nothing at a
  // sign past the values): the line AddEscaped adds for the format filled in.
  void AddFormatted(const TLogFormat& format, std::span<const std::string_view> values);
  // Adds open and close as they are (markup) around the text escaped as
  // AddEscaped does, as one line.
  void AddMarked(std::string_view open, const std::string& text, std::string_view close);

  int Count() const { return static_cast<int>(starts_.size()); }
  // Takes back every line from line count on (count at most Count()): the
  // lines of work that was undone before anyone read them.
  void TakeBack(int count);
  // Line i without its CR LF; i must be below Count().
  std::string_view operator[](int i) const;
  // Every line followed by CR LF.
  std::string_view Text() const { return {text_.get(), size_}; }

 private:
  // Runs fill, which appends one line; a failure takes the part back.
  template <typename Fill>
  void AddLine(Fill fill);
  void Append(std::string_view s) {
    if (s.size() > capacity_ - size_) Grow(s.size());
    if (!s.empty()) std::memcpy(text_.get() + size_, s.data(), s.size());
    size_ += s.size();
  }
  void Grow(size_t more);
  // Appends text escaped as AddEscaped says.
  void AppendEscaped(std::string_view text);
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> text_;
  size_t size_ = 0, capacity_ = 0;
  std::vector<size_t> starts_;
};

}  // namespace helmsor
