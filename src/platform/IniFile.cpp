/*
 * Reads INI text into an ordered list of sections with key and value pairs, then answers lookups
 * from memory. The constructor and FromText both hand their text to Parse, which brings it to the
 * process's code page before splitting it. Names compare without regard to ASCII case, and the
 * first of several equal sections or keys wins. The readers go through Find and fall back to the
 * caller's default.
 */
#include "platform/IniFile.h"

#include <climits>

#include "platform/CodePage.h"
#include "platform/Env.h"
#include "platform/Text.h"

namespace helmsor {

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::string text;
  // A failed read leaves no sections, so each lookup gives its default.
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
  // A byte order mark decides the encoding: UTF-8 here, little-endian UTF-16 below. Text without
  // either is taken to be in the process's code page already.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = ConvertCodePage(text.substr(3), 65001, CurrentEnv()->AnsiCodePage());
  } else if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
             static_cast<unsigned char>(text[1]) == 0xFE) {
    std::u16string wide;
    // Each pair of bytes is one unit, low byte first; an odd byte at the end is dropped.
    for (size_t i = 2; i + 1 < text.size(); i += 2)
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(text[i]) |
                                           (static_cast<unsigned char>(text[i + 1]) << 8)));
    text = WideToAnsi(wide);
  }

  Section* current = nullptr;  // null before the first section and inside a repeated one
  for (const std::string& line : ContentLines(text)) {
    if (line[0] == '[') {
      size_t close = line.find(']');
      // The second argument is a length: in "[Main]" close is 5 and the name has 4 characters.
      // Without a closing bracket the rest of the line is the name.
      std::string name = Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      // A repeated section is never looked at: the first one answers.
      if (Find(name)) {
        current = nullptr;
      } else {
        sections_.push_back(Section{name, {}});
        // Growing sections_ can move its elements, so current must be taken again after each
        // push_back, as here.
        current = &sections_.back();
      }
      continue;
    }
    size_t eq = line.find('=');
    if (!current || eq == std::string::npos) continue;
    std::string key = Trim(line.substr(0, eq));
    // Only the first '=' splits the line: "a=b=c" gives key "a" and value "b=c".
    std::string value = Trim(line.substr(eq + 1));
    if (key.empty()) continue;
    // Quotes come off after trimming, so blanks inside them survive. One pair at most is removed,
    // and a lone quote stays.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    bool known = false;
    for (const auto& e : current->entries)
      if (SameText(e.first, key)) known = true;
    if (!known) current->entries.emplace_back(key, value);
  }
}

// The result points into sections_ and is good only until that list changes.
const TIniFile::Section* TIniFile::Find(const std::string& section) const {
  std::string s = Trim(section);
  for (const Section& sec : sections_)
    if (SameText(sec.name, s)) return &sec;
  return nullptr;
}

bool TIniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const Section* s = Find(section);
  if (!s) return def;
  std::string k = Trim(key);
  for (const auto& e : s->entries)
    if (SameText(e.first, k)) return e.second;
  return def;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  // As the profile functions: the leading decimal digits count ("12abc" is
  // 12); a value without any is the default.
  std::string v = ReadString(section, key, std::string());
  size_t i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == '-' || v[i] == '+')) negative = v[i++] == '-';
  if (i >= v.size() || v[i] < '0' || v[i] > '9') return def;
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = n * 10 + (v[i] - '0');
    // The limit is one above INT_MAX so that "-2147483648" still passes; the same digits without a
    // minus fail the range check below. Leaving here also keeps n from overflowing on long digit
    // runs.
    if (n > static_cast<long long>(INT_MAX) + 1) return def;
  }
  if (negative) n = -n;
  if (n > INT_MAX || n < INT_MIN) return def;
  return static_cast<int>(n);
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSection(const std::string& section) const {
  const Section* s = Find(section);
  return s ? s->entries : std::vector<std::pair<std::string, std::string>>{};
}

}  // namespace helmsor
