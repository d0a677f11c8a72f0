/*
 * Turns INI text into an ordered list of sections, each with an ordered list of entries, and
 * answers lookups from it. Both ways of making an object end in Parse, which first brings the
 * bytes to the process code page and then walks the content lines. Maps from upper-cased names to
 * vector positions drive the lookups, so a lookup has to trim and fold its names just as Parse did
 * when it stored them. The read methods leave the object unchanged.
 */
#include "platform/os/IniFile.h"

#include <charconv>
#include <string_view>

#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"

namespace helmsor {

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::string text;
  exists_ = CurrentEnv()->ReadFile(fileName_, &text);
  if (exists_) Parse(text);
}

TIniFile TIniFile::FromText(std::string fileName, const std::string& text) {
  TIniFile ini;
  ini.fileName_ = std::move(fileName);
  ini.exists_ = true;
  ini.Parse(text);
  return ini;
}

void TIniFile::Parse(const std::string& raw) {
  std::string text = raw;
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = ConvertCodePage(text.substr(3), 65001, CurrentEnv()->AnsiCodePage());
  } else if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
             static_cast<unsigned char>(text[1]) == 0xFE) {
    std::u16string wide;
    // Two bytes make one unit, low byte first; an odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < text.size(); i += 2)
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                           (static_cast<unsigned char>(text[i + 1]) << 8)));
    text = WideToAnsi(wide);
  }

  Section* current = nullptr;  // null before the first section and inside a repeated one
  for (const std::string& line : ContentLines(text)) {
    if (line[0] == '[') {
      size_t close = line.find(']');
      // Without a closing bracket the rest of the line is the name, so "[Main" opens section
      // "Main".
      std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      // A repeated section is never looked at: the first one answers.
      auto [at, added] = sectionIndex_.emplace(UpperCase(name), sections_.size());
      if (!added) {
        current = nullptr;
      } else {
        // The index took sections_.size() before this push, so it already names the new slot.
        // Growth can move the sections, which is why current is taken again after each push.
        sections_.push_back(Section{name, {}, {}});
        current = &sections_.back();
      }
      continue;
    }
    // The first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
    size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    if (key.empty()) continue;
    // The size test keeps a lone quote from counting as both ends. Trimming came earlier, so
    // blanks inside the quotes survive.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    // The first occurrence of a key answers.
    if (current->index.emplace(UpperCase(key), current->entries.size()).second)
      current->entries.emplace_back(key, value);
  }
}

const TIniFile::Section* TIniFile::Find(const std::string& section) const {
  auto at = sectionIndex_.find(UpperCase(Trim(section)));
  return at == sectionIndex_.end() ? nullptr : &sections_[at->second];
}

bool TIniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const Section* s = Find(section);
  if (!s) return def;
  auto at = s->index.find(UpperCase(Trim(key)));
  return at == s->index.end() ? def : s->entries[at->second].second;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  // Only a value that is wholly a decimal number (sign allowed) counts:
  // "12abc" or "0x1E" is not a number and gives the default, rather than a
  // time-out of 12 or of 0, which means none at all.
  std::string v = ReadString(section, key, std::string());
  // from_chars takes a minus but no plus, so one plus is removed first: "+30" reads as 30. The
  // view points into v, which has to outlive it.
  std::string_view digits(v);
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty() || digits[0] == '+') return def;
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A number too large for int sets ec and gives the default, as does text left over after the
  // digits.
  if (ec != std::errc() || end != digits.data() + digits.size()) return def;
  return n;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSection(const std::string& section) const {
  const Section* s = Find(section);
  return s ? s->entries : std::vector<std::pair<std::string, std::string>>{};
}

}  // namespace helmsor
