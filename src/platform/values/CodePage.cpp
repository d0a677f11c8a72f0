/*
 * Names code pages, tests text for ASCII and finds character boundaries; the conversions
 * themselves are left to ToWide, FromWide and ConvertCodePage. In double-byte pages a trailing
 * byte can look like a lead byte or an ASCII character, so IsLeadPosition and FindTextIn walk from
 * the start of the text with IsLeadByte. The one shared state is the atomic source pointer behind
 * VariantCodePage.
 */
#include "platform/values/CodePage.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor {

bool IsAscii(std::string_view text) {
  // Eight bytes at a time, the last word overlapping the one before: texts
  // of every row (keys, values) are asked.
  constexpr uint64_t kHigh = 0x8080808080808080u;
  const char* p = text.data();
  const size_t n = text.size();
  if (n < 8) {
    unsigned char any = 0;
    for (size_t i = 0; i < n; ++i) any |= static_cast<unsigned char>(p[i]);
    return any < 0x80;
  }
  uint64_t any = 0, w;
  // The strict bound leaves the last word to the read below: 20 bytes are read at 0, 8 and 12, 16
  // bytes at 0 and 8.
  for (size_t i = 0; i + 8 < n; i += 8) {
    std::memcpy(&w, p + i, sizeof w);
    any |= w;
  }
  std::memcpy(&w, p + n - 8, sizeof w);
  return ((any | w) & kHigh) == 0;
}

int CodePageFromCharset(const std::string& charset) {
  std::string c = UpperCase(Trim(charset));
  if (c == "GB2312" || c == "GBK" || c == "GB18030" || c == "EUC-CN" || c == "CP936") return 936;
  if (c == "BIG5" || c == "BIG5-HKSCS" || c == "BIG5HKSCS" || c == "CP950") return 950;
  if (c == "UTF-8" || c == "UTF8") return 65001;
  for (const char* prefix : {"CP", "WINDOWS-"}) {
    size_t n = std::strlen(prefix);
    // At most five digits keeps std::stoi in range. WINDOWS-1251 gives 1251; CP alone or CP12A
    // falls through to 1252.
    if (c.size() > n && c.compare(0, n, prefix) == 0 && c.find_first_not_of("0123456789", n) == std::string::npos &&
        c.size() - n <= 5)
      return std::stoi(c.substr(n));
  }
  return 1252;
}

std::string IconvName(int codePage) {
  switch (codePage) {
    case 936: return "CP936";
    case 950: return "CP950";
    case 65001: return "UTF-8";
    default: return "CP" + std::to_string(codePage);
  }
}

std::u16string Utf8ToWide(const std::string& text) { return ToWide(text, 65001); }
std::string WideToUtf8(const std::u16string& text) { return FromWide(text, 65001); }

std::string ToUtf8Lenient(const std::string& text, int codePage) {
  try {
    return ConvertCodePage(text, codePage, 65001);
  } catch (const std::exception&) {
    return text;
  }
}

namespace {
bool IsLeadByte(unsigned char c, int codePage) {
  switch (codePage) {
    case 936:
    case 949:
    case 950: return c >= 0x81 && c <= 0xFE;
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    default: return false;
  }
}
}  // namespace

bool IsLeadPosition(const std::string& text, size_t i, int codePage) {
  // The end of the text counts as a boundary, a position beyond it does not.
  if (i >= text.size()) return i == text.size();
  if (codePage == 65001) return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  if (codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950) return true;
  size_t pos = 0;
  while (pos < i) pos += IsLeadByte(static_cast<unsigned char>(text[pos]), codePage) && pos + 1 < text.size() ? 2 : 1;
  return pos == i;
}

size_t FindTextIn(const std::string& text, const std::string& what, size_t from, int cp) {
  if (what.empty() || from >= text.size()) return std::string::npos;
  // A plain search serves UTF-8 too: the first byte of a character cannot equal a continuation
  // byte.
  if (cp != 932 && cp != 936 && cp != 949 && cp != 950) return text.find(what, from);
  // Walk character by character from the start so a match never begins on a
  // trailing byte.
  size_t pos = 0;
  // With bytes 81 5C 5C in code page 936, a search for 5C from 0 steps over the pair and returns
  // 2, where find would return 1.
  while (pos + what.size() <= text.size()) {
    if (pos >= from && text.compare(pos, what.size(), what) == 0) return pos;
    pos += IsLeadByte(static_cast<unsigned char>(text[pos]), cp) && pos + 1 < text.size() ? 2 : 1;
  }
  return std::string::npos;
}

namespace {
std::atomic<int (*)()> g_variantCodePage{nullptr};
}  // namespace

void SetVariantCodePageSource(int (*source)()) { g_variantCodePage.store(source, std::memory_order_release); }

int VariantCodePage() {
  // Loaded once, so the pointer tested is the pointer called.
  int (*source)() = g_variantCodePage.load(std::memory_order_acquire);
  return source ? source() : 65001;
}

}  // namespace helmsor
