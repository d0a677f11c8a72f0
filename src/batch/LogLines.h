// TLogLines: the run log's lines, held as the file will hold them.
//
// Every line is kept in one buffer followed by CR LF, so the buffer is the
// log file's text and a line costs its bytes and an offset, not a heap block
// of its own (a run of a hundred thousand rows logs several lines for each).
// Lines are only ever added; a line may itself hold line breaks, which are
// kept as given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helmsor {

class TLogLines {
 public:
  void Add(std::string_view line);
  // Adds the line with &, < and > written as HTML entities, so a page
  // operators open shows texts from the database or the caller as text.
  void AddEscaped(const std::string& line);

  int Count() const { return static_cast<int>(starts_.size()); }
  // Line i without its CR LF; i must be below Count().
  std::string_view operator[](int i) const;
  // Every line followed by CR LF.
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::vector<size_t> starts_;
};

}  // namespace helmsor
