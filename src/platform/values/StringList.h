// TStringList: an ordered list of 8-bit lines with name=value access, as the
// VCL's string list. Names compare ignoring ASCII case.
#pragma once

#include <string>
#include <vector>

namespace helmsor {

class TStringList {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& operator[](int i) const;  // raises EVariantError-free std::out_of_range
  std::string& operator[](int i);
  const std::vector<std::string>& Lines() const { return lines_; }

  int Add(const std::string& line);
  int Add(std::string&& line);
  void Insert(int index, const std::string& line);
  void Delete(int index);
  void Clear() { lines_.clear(); }
  void Assign(const TStringList& other) { lines_ = other.lines_; }
  int IndexOf(const std::string& line) const;  // exact match, ignoring case; -1 when absent

  // Lines joined, each followed by CR LF (as the VCL's Text property).
  std::string Text() const;
  // Replaces the lines by the text cut at CR LF, LF or CR.
  void SetText(const std::string& text);

  // name=value access. Values[name] of a missing name is "". Setting a value
  // replaces the first line with that name, or appends one; setting an empty
  // value deletes the line.
  int IndexOfName(const std::string& name) const;
  std::string Value(const std::string& name) const;
  void SetValue(const std::string& name, const std::string& value);
  std::string Name(int index) const;
  std::string ValueFromIndex(int index) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace helmsor
