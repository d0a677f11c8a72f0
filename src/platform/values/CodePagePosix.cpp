// Text conversion through iconv: the Linux side of platform/values/CodePage.h.
#include <cerrno>
#include <cstring>

#include <iconv.h>

#include "helmsor/Exceptions.h"
#include "platform/values/CodePage.h"

namespace helmsor {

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

std::string ConvertCodePage(const std::string& text, int fromCodePage, int toCodePage) {
  if (fromCodePage == toCodePage || IsAscii(text)) return text;
  return Converter(fromCodePage, toCodePage).Run(text);
}

}  // namespace helmsor
