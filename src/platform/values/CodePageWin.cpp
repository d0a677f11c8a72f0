// Text conversion through the system's own tables (MultiByteToWideChar and
// WideCharToMultiByte): the Windows side of platform/values/CodePage.h. A character
// a code page cannot hold becomes '?'.
#include "helmsor/Exceptions.h"
#include "platform/values/CodePage.h"
#include "platform/values/WinText.h"

namespace helmsor {

namespace win {

std::wstring Wide(const std::string& text, UINT codePage) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) {
    DWORD err = GetLastError();
    throw EOSError("Cannot convert text from code page " + std::to_string(codePage) + ": " + ErrorText(err),
                   static_cast<int>(err));
  }
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& text, UINT codePage) {
  if (text.empty()) return {};
  // A process whose ANSI code page is UTF-8 is told apart by its number.
  if (codePage == CP_ACP) codePage = GetACP();
  // UTF-8 and UTF-7 take no default character. Elsewhere no "best fit"
  // either (u for ü, a for ā): a character the code page lacks is '?', as
  // on Linux, never a look-alike that means something else.
  const char* def = codePage == CP_UTF8 || codePage == CP_UTF7 ? nullptr : "?";
  DWORD flags = def ? WC_NO_BEST_FIT_CHARS : 0;
  int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, def, nullptr);
  if (n <= 0) {
    DWORD err = GetLastError();
    throw EOSError("Cannot convert text to code page " + std::to_string(codePage) + ": " + ErrorText(err),
                   static_cast<int>(err));
  }
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), out.data(), n, def, nullptr);
  return out;
}

std::string ErrorText(DWORD error, HMODULE messages) {
  wchar_t* buf = nullptr;
  const DWORD from = messages ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | from | FORMAT_MESSAGE_IGNORE_INSERTS, messages, error, 0,
                           reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text = n && buf ? std::wstring(buf, n) : std::wstring();
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  std::string out = text.empty() ? std::string() : Narrow(text);
  return out.empty() ? "error " + std::to_string(error) : out;
}

std::string ErrorTextAndCode(DWORD error, HMODULE messages) {
  std::string text = ErrorText(error, messages);
  const std::string bare = "error " + std::to_string(error);
  if (text == bare) return text;
  // The sentence's full stop goes, so the code closes it.
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text + " (" + bare + ")";
}

}  // namespace win

namespace {
bool IsDoubleByte(int codePage) { return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950; }

bool IsLead(unsigned char c, int codePage) {
  if (codePage == 932) return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
  return c >= 0x81 && c <= 0xFE;
}

bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

std::u16string Widen(const std::string& text, int codePage) {
  std::wstring w = win::Wide(text, static_cast<UINT>(codePage));
  return std::u16string(w.begin(), w.end());
}

}  // namespace

// A lead byte without a trailing byte after it becomes one '?' and the byte
// after it is read on its own, as iconv's side does: the system's tables
// would swallow a blank or a letter after it.
std::u16string ToWide(const std::string& text, int codePage) {
  if (IsAscii(text)) return std::u16string(text.begin(), text.end());
  if (!IsDoubleByte(codePage)) return Widen(text, codePage);
  std::u16string out;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!IsLead(c, codePage)) {
      ++i;
    } else if (i + 1 < text.size() && IsTrail(static_cast<unsigned char>(text[i + 1]))) {
      i += 2;
    } else {
      out += Widen(text.substr(start, i - start), codePage) + u"?";
      start = ++i;
    }
  }
  return out + Widen(text.substr(start), codePage);
}

std::string FromWide(const std::u16string& text, int codePage) {
  bool ascii = true;
  for (char16_t c : text)
    if (c >= 0x80) ascii = false;
  if (ascii) return std::string(text.begin(), text.end());
  std::wstring w;
  w.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // Beyond the Basic Multilingual Plane no ANSI code page holds a
    // character: a surrogate pair is one character, so one '?'.
    if (codePage != 65001 && c >= 0xD800 && c <= 0xDFFF) {
      if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
      c = u'?';
    }
    w.push_back(static_cast<wchar_t>(c));
  }
  return win::Narrow(w, static_cast<UINT>(codePage));
}

std::string ConvertCodePage(const std::string& text, int fromCodePage, int toCodePage) {
  if (fromCodePage == toCodePage || IsAscii(text)) return text;
  return FromWide(ToWide(text, fromCodePage), toCodePage);
}

}  // namespace helmsor
