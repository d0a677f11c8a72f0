// The process's defaults, taken from the current Env where the value types
// want them handed in: its ANSI code page for 8-bit text and its clock.
// Everything above the OS seam that speaks the process's code page calls
// these; the value types themselves (platform/values/CodePage.h, DateTime.h) are told
// the code page and the time by their callers.
#pragma once

#include <string>

namespace helmsor {

// Between the current Env's code page and UTF-16. Raise EOSError when iconv
// does not know the code page.
std::u16string AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::u16string& text);
// From UTF-8 (source literals) to the current code page.
std::string FromUtf8(const std::string& utf8);
// From the current code page to UTF-8 (files read outside the ERP); a text
// the code page cannot convert is returned as it is.
std::string ToUtf8(const std::string& text);
// FindTextIn with the current code page.
size_t FindText(const std::string& text, const std::string& what, size_t from = 0);
// Now from the current Env.
double Now();

}  // namespace helmsor
