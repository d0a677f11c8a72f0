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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace helmsor {

// A text made safe inside a double-quoted HTML attribute: &, <, > and " as
// entities.
std::string EscapeHtmlAttribute(std::string_view text);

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
  void Append(std::string_view s);
  // Appends line[at, to) escaped as AddEscaped says.
  void AppendEscaped(const std::string& line, size_t at, size_t to);
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> text_;
  size_t size_ = 0, capacity_ = 0;
  std::vector<size_t> starts_;
};

}  // namespace helmsor
