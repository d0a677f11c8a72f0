#include "platform/values/StringList.h"

#include <algorithm>
#include <stdexcept>

#include "platform/values/Text.h"

namespace helmsor {

namespace {
[[noreturn]] void OutOfBounds(int i) { throw std::out_of_range("List index out of bounds (" + std::to_string(i) + ")"); }
}  // namespace

const std::string& TStringList::operator[](int i) const {
  if (i < 0 || i >= Count()) OutOfBounds(i);
  return lines_[i];
}

std::string& TStringList::operator[](int i) {
  if (i < 0 || i >= Count()) OutOfBounds(i);
  return lines_[i];
}

int TStringList::Add(const std::string& line) {
  lines_.push_back(line);
  return Count() - 1;
}

int TStringList::Add(std::string&& line) {
  lines_.push_back(std::move(line));
  return Count() - 1;
}

void TStringList::Insert(int index, const std::string& line) {
  if (index < 0 || index > Count()) OutOfBounds(index);
  lines_.insert(lines_.begin() + index, line);
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) OutOfBounds(index);
  lines_.erase(lines_.begin() + index);
}

int TStringList::IndexOf(const std::string& line) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(lines_[i], line)) return i;
  return -1;
}

std::string TStringList::Text() const {
  size_t size = 0;
  for (const std::string& l : lines_) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (const std::string& l : lines_) out.append(l).append("\r\n");
  return out;
}

void TStringList::SetText(const std::string& text) {
  lines_.clear();
  const size_t n = text.size();
  // The next CR and the next LF, each searched for as a whole (most texts
  // are a single line).
  size_t cr = text.find('\r'), lf = text.find('\n');
  size_t start = 0;
  while (cr != std::string::npos || lf != std::string::npos) {
    size_t i = std::min(cr, lf);
    lines_.emplace_back(text, start, i - start);
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    start = i + 1;
    if (cr < start) cr = text.find('\r', start);
    if (lf < start) lf = text.find('\n', start);
  }
  if (start < n) lines_.emplace_back(text, start, n - start);
}

int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    size_t eq = lines_[i].find('=');
    if (eq != std::string::npos && SameText(std::string_view(lines_[i]).substr(0, eq), name)) return i;
  }
  return -1;
}

std::string TStringList::Value(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
  } else if (i >= 0) {
    lines_[i] = name + "=" + value;
  } else {
    Add(name + "=" + value);
  }
}

std::string TStringList::Name(int index) const {
  const std::string& l = (*this)[index];
  size_t eq = l.find('=');
  return eq == std::string::npos ? std::string() : l.substr(0, eq);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& l = (*this)[index];
  size_t eq = l.find('=');
  return eq == std::string::npos ? std::string() : l.substr(eq + 1);
}

}  // namespace helmsor
