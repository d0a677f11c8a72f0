// MemRegistry and the parser of registry export files.
#include "platform/os/EnvDefaults.h"
#include "platform/os/Registry.h"

#include <vector>

#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

const char* RootPrefix(RegRoot root) { return root == RegRoot::LocalMachine ? "HKLM" : "HKCR"; }

// Brings a key to the one spelling used for storing and finding: "\Software\Acme\" and
// "SOFTWARE\ACME" become equal. Doubled backslashes inside the key stay.
std::string NormalKey(const std::string& key) {
  size_t b = 0, e = key.size();
  while (b < e && key[b] == '\\') ++b;
  while (e > b && key[e - 1] == '\\') --e;
  return UpperCase(key.substr(b, e - b));
}

// Both roots share one map, and the prefix keeps them apart: "Software\X" under LocalMachine is
// held as "HKLM\SOFTWARE\X".
std::string MapKey(RegRoot root, const std::string& key) { return std::string(RootPrefix(root)) + "\\" + NormalKey(key); }

// The caller has to replace lone surrogates beforehand, since they are not checked here. For
// example, 0x20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// start skips the byte-order mark; an odd last byte is ignored.
std::string Utf16LeToUtf8(const std::string& bytes, size_t start) {
  std::string out;
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    uint32_t u = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      uint32_t lo = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // extra step of i passes over the low half.
        u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      } else {
        // Only the high half is replaced; i stays, so the next unit is decoded in its own right.
        u = '?';
      }
    } else if (u >= 0xD800 && u < 0xE000) {
      // Reached by a low half without a high one, and by a high half with no full unit after it.
      u = '?';
    }
    AppendUtf8(&out, u);
  }
  return out;
}

// Tests the shape of the sequences: a lead byte and the right number of continuation bytes.
bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A stray
    // continuation byte such as 0x80 gives 0 and fails.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

// The file as UTF-8, whatever it was written in.
std::string DecodeFile(const std::string& text) {
  if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF && static_cast<unsigned char>(text[1]) == 0xFE)
    return Utf16LeToUtf8(text, 2);
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) return text.substr(3);
  // Plain ASCII passes here too. The process code page is the last resort, for bytes that cannot
  // be UTF-8.
  if (IsValidUtf8(text)) return text;
  return ConvertCodePage(text, CurrentEnv()->AnsiCodePage(), 65001);
}

// A quoted string with \\ and \" escapes starting at line[*i] == '"'.
bool ReadQuoted(const std::string& line, size_t* i, std::string* out) {
  // On success *i ends just past the closing quote. On failure it stays put, though *out may hold
  // part of the text.
  if (*i >= line.size() || line[*i] != '"') return false;
  out->clear();
  for (size_t k = *i + 1; k < line.size(); ++k) {
    char c = line[k];
    if (c == '"') {
      *i = k + 1;
      return true;
    }
    // Whatever follows a backslash is taken literally, so an escaped quote does not end the
    // string.
    if (c == '\\' && k + 1 < line.size()) c = line[++k];
    out->push_back(c);
  }
  return false;  // no closing quote
}

void SkipBlanks(const std::string& line, size_t* i) {
  while (*i < line.size() && (line[*i] == ' ' || line[*i] == '\t')) ++*i;
}

// One "name"="value" or @="value" line; false when it is anything else.
bool ParseValueLine(const std::string& line, std::string* name, std::string* value) {
  size_t i = 0;
  if (line[0] == '@') {
    // The default value is stored under the empty name.
    name->clear();
    i = 1;
  } else if (!ReadQuoted(line, &i, name)) {
    return false;
  }
  SkipBlanks(line, &i);
  if (i >= line.size() || line[i] != '=') return false;
  ++i;
  SkipBlanks(line, &i);
  if (!ReadQuoted(line, &i, value)) return false;  // dword:, hex:, deletions
  SkipBlanks(line, &i);
  // Anything but blanks after the value rejects the whole line.
  return i == line.size();
}

}  // namespace

MemRegistry MemRegistry::Parse(const std::string& fileText) {
  MemRegistry reg;
  std::string text = DecodeFile(fileText);
  bool inKey = false;
  RegRoot root = RegRoot::LocalMachine;
  std::string key;
  for (const std::string& line : ContentLines(text)) {
    if (line == "Windows Registry Editor Version 5.00" || line == "REGEDIT4") continue;
    if (line[0] == '[') {
      // Cleared before the checks, so values below a skipped key are dropped instead of landing in
      // the previous key.
      inKey = false;
      if (line.back() != ']') continue;
      std::string path = line.substr(1, line.size() - 2);
      size_t slash = path.find('\\');
      std::string rootName = UpperCase(path.substr(0, slash));
      if (rootName == "HKEY_LOCAL_MACHINE") root = RegRoot::LocalMachine;
      else if (rootName == "HKEY_CLASSES_ROOT") root = RegRoot::ClassesRoot;
      else continue;  // other roots and "[-...]" deletions are not kept
      // A root alone in the brackets has no backslash and gives the empty key.
      key = slash == std::string::npos ? std::string() : FromUtf8(path.substr(slash + 1));
      // Added even if no values follow, so that KeyExists finds an empty key.
      reg.AddKey(root, key);
      inKey = true;
      continue;
    }
    std::string name, value;
    if (inKey && ParseValueLine(line, &name, &value)) reg.SetString(root, key, FromUtf8(name), FromUtf8(value));
  }
  return reg;
}

void MemRegistry::AddKey(RegRoot root, const std::string& key) {
  // A key implies its parents, as in the real registry.
  std::string k = NormalKey(key);
  // "A\B\C" adds "A" and "A\B" here. try_emplace leaves a key that is already there, with its
  // values, as it is.
  for (size_t p = k.find('\\'); p != std::string::npos; p = k.find('\\', p + 1))
    keys_.try_emplace(std::string(RootPrefix(root)) + "\\" + k.substr(0, p));
  keys_.try_emplace(MapKey(root, key));
}

// A later value of the same name replaces the earlier one, unlike in TIniFile, where the first one
// stays.
void MemRegistry::SetString(RegRoot root, const std::string& key, const std::string& name, const std::string& value) {
  AddKey(root, key);
  keys_[MapKey(root, key)][UpperCase(name)] = value;
}

bool MemRegistry::KeyExists(RegRoot root, const std::string& key) const { return keys_.count(MapKey(root, key)) > 0; }

// When the key or the name is missing, *value is left untouched.
bool MemRegistry::ReadString(RegRoot root, const std::string& key, const std::string& name, std::string* value) const {
  auto k = keys_.find(MapKey(root, key));
  if (k == keys_.end()) return false;
  auto v = k->second.find(UpperCase(name));
  if (v == k->second.end()) return false;
  *value = v->second;
  return true;
}

// The variable is read at each call, and an empty result selects the default path.
std::string RegistryFilePath() {
  std::string p = CurrentEnv()->EnvironmentVariable("HELMSOR_REGISTRY");
  return p.empty() ? "/etc/helmsor/registry.reg" : p;
}

}  // namespace helmsor
