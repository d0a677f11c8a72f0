// TIniFile: reads INI files with the semantics of the Windows profile
// functions: sections and keys compare ignoring case, the first occurrence
// wins (found by an index, so a large file reads in linear time), blanks around names and values are removed, a value in matching
// quotes loses them, ';' starts a comment line only at the start of a line, a
// missing file, section or key gives the default.
//
// The file is read once, when the object is created, through the current Env
// (a read failure other than a missing file raises EInOutError). A file with
// a UTF-8 or UTF-16LE byte-order mark is converted to the process code page.
// A repeated section is ignored: the first one answers.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace helmsor {

class TIniFile {
 public:
  explicit TIniFile(std::string fileName);
  // Parses text directly (used by tests and by readers that already hold the file).
  static TIniFile FromText(std::string fileName, const std::string& text);

  const std::string& FileName() const { return fileName_; }
  bool Exists() const { return exists_; }
  bool SectionExists(const std::string& section) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // The value as a decimal integer with an optional sign; the default when
  // the value is anything else ("12abc", "0x1E", "") or does not fit.
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  // The section's entries in file order (first occurrence of each key), as
  // name=value pairs with the names as written.
  std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& section) const;

 private:
  TIniFile() = default;
  void Parse(const std::string& text);
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
    std::unordered_map<std::string, size_t> index;  // upper-cased key -> entry
  };
  const Section* Find(const std::string& section) const;

  std::string fileName_;
  bool exists_ = false;
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> sectionIndex_;  // upper-cased name -> section
};

}  // namespace helmsor
