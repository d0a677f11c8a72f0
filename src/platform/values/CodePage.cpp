#include "platform/values/CodePage.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <iconv.h>

#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor {

int CodePageFromCharset(const std::string& charset) {
  std::string c = UpperCase(Trim(charset));
  if (c == "GB2312" || c == "GBK" || c == "GB18030" || c == "EUC-CN" || c == "CP936") return 936;
  if (c == "BIG5" || c == "BIG5-HKSCS" || c == "BIG5HKSCS" || c == "CP950") return 950;
  if (c == "UTF-8" || c == "UTF8") return 65001;
  for (const char* prefix : {"CP", "WINDOWS-"}) {
    size_t n = std::strlen(prefix);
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

namespace {

constexpr int kUtf16 = -1;  // pseudo code page for the wide side

class Converter {
 public:
  Converter(int from, int to) : from_(from), to_(to) {
    std::string f = from == kUtf16 ? "UTF-16LE" : IconvName(from);
    std::string t = to == kUtf16 ? "UTF-16LE" : IconvName(to);
    cd_ = iconv_open(t.c_str(), f.c_str());
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw EOSError("Cannot convert text from " + f + " to " + t + ": " + std::strerror(errno), errno);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts bytes; a character that cannot be converted becomes '?'.
  std::string Run(const std::string& in) {
    std::string out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[1024];
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      out.append(buf, static_cast<size_t>(dst - buf));
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace one source character and go on.
      AppendQuestionMark(&out);
      size_t skip = SourceCharLength(src, left);
      src += skip;
      left -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

 private:
  void AppendQuestionMark(std::string* out) const {
    if (to_ == kUtf16)
      out->append("?\0", 2);
    else
      out->push_back('?');
  }
  // The bytes of the one source character at src that gets a single '?'.
  size_t SourceCharLength(const char* src, size_t left) const {
    unsigned char first = static_cast<unsigned char>(src[0]);
    size_t n = 1;
    if (from_ == kUtf16) {
      // A high surrogate followed by a low one is one character.
      unsigned char hi = left > 1 ? static_cast<unsigned char>(src[1]) : 0;
      unsigned char hi2 = left > 3 ? static_cast<unsigned char>(src[3]) : 0;
      n = (hi >= 0xD8 && hi <= 0xDB && hi2 >= 0xDC && hi2 <= 0xDF) ? 4 : 2;
    } else if ((from_ == 936 || from_ == 950) && first >= 0x81 && first <= 0xFE && left > 1) {
      // A lead byte takes its second byte along only when that can be a
      // trailing byte: a lead byte before a blank or a letter loses neither.
      unsigned char second = static_cast<unsigned char>(src[1]);
      if (second >= 0x40 && second <= 0xFE && second != 0x7F) n = 2;
    } else if (from_ == 65001 && first >= 0xC2 && first <= 0xF4) {
      // A lead byte with as many continuation bytes as follow it, up to its length.
      size_t want = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
      while (n < want && n < left && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) ++n;
    }
    return n < left ? n : left;
  }

  int from_, to_;
  iconv_t cd_;
};

bool IsAscii(const std::string& s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

std::u16string ToWide(const std::string& text, int codePage) {
  if (IsAscii(text)) return std::u16string(text.begin(), text.end());
  std::string bytes = Converter(codePage, kUtf16).Run(text);
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string FromWide(const std::u16string& text, int codePage) {
  bool ascii = true;
  for (char16_t c : text)
    if (c >= 0x80) ascii = false;
  if (ascii) return std::string(text.begin(), text.end());
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return Converter(kUtf16, codePage).Run(bytes);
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

std::string ConvertCodePage(const std::string& text, int fromCodePage, int toCodePage) {
  if (fromCodePage == toCodePage || IsAscii(text)) return text;
  return Converter(fromCodePage, toCodePage).Run(text);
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
  if (i >= text.size()) return i == text.size();
  if (codePage == 65001) return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  if (codePage != 932 && codePage != 936 && codePage != 949 && codePage != 950) return true;
  size_t pos = 0;
  while (pos < i) pos += IsLeadByte(static_cast<unsigned char>(text[pos]), codePage) && pos + 1 < text.size() ? 2 : 1;
  return pos == i;
}

size_t FindTextIn(const std::string& text, const std::string& what, size_t from, int cp) {
  if (what.empty() || from >= text.size()) return std::string::npos;
  if (cp != 932 && cp != 936 && cp != 949 && cp != 950) return text.find(what, from);
  // Walk character by character from the start so a match never begins on a
  // trailing byte.
  size_t pos = 0;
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
  int (*source)() = g_variantCodePage.load(std::memory_order_acquire);
  return source ? source() : 65001;
}

}  // namespace helmsor
