// Texts between the download library's 8-bit entry points (the ANSI code
// page, as the system holds paths) and the wide Windows API.
#pragma once

#include <windows.h>

#include <string>

namespace qvdownload {

inline std::wstring Wide(const std::string& s, UINT codePage = CP_ACP) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

// No "best fit": a character the code page lacks is '?', never a look-alike
// that means something else (a full-width solidus as '/').
inline std::string Narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), nullptr, 0, "?",
                              nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), s.data(), n, "?", nullptr);
  return s;
}

// The system's text for an error code, without its line end.
inline std::string ErrorText(DWORD code, HMODULE from = nullptr) {
  wchar_t* text = nullptr;
  DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                (from ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
  DWORD n = FormatMessageW(flags, from, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = n && text ? std::wstring(text, n) : L"";
  if (text) LocalFree(text);
  while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ' || w.back() == L'.')) w.pop_back();
  std::string s = Narrow(w);
  return s.empty() ? "error " + std::to_string(code) : s + " (error " + std::to_string(code) + ")";
}

}  // namespace qvdownload
