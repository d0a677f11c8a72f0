// Code pages and text conversion.
//
// 8-bit texts are in the process's ANSI code page (936 GB, 950 BIG5, 65001
// UTF-8, ...). The host speaks UTF-16. Conversions use iconv; characters that
// cannot be represented become '?'. Every conversion here is told its code
// page: the process's one is the Env's, and the forms that take it from the
// current Env (AnsiToWide, FromUtf8, ...) live with it (platform/os/EnvDefaults.h).
#pragma once

#include <string>
#include <string_view>

namespace helmsor {

// Plain ASCII: the text reads the same in every code page, so it needs no
// conversion.
bool IsAscii(std::string_view text);

// The code page named by a locale's character set: GB2312/GBK/GB18030 -> 936,
// BIG5/BIG5-HKSCS -> 950, UTF-8 -> 65001, CPnnnn/windows-nnnn -> nnnn, else 1252.
int CodePageFromCharset(const std::string& charset);
// iconv name of a code page ("CP936", "CP950", "UTF-8", "CP1252", ...).
std::string IconvName(int codePage);

// Between UTF-8 and UTF-16, whatever the process code page (connection
// strings, files of this platform, a host's console).
std::u16string Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::u16string& text);
// Between a given code page and UTF-16. Raises EOSError when iconv does not
// know the code page.
std::u16string ToWide(const std::string& text, int codePage);
std::string FromWide(const std::u16string& text, int codePage);
// From codePage to UTF-8; a text the code page cannot convert is returned as
// it is (files read outside the ERP).
std::string ToUtf8Lenient(const std::string& text, int codePage);
// Between any two code pages.
std::string ConvertCodePage(const std::string& text, int fromCodePage, int toCodePage);

// True when byte i of text is the first byte of a character (never the
// trailing byte of a double-byte character) in the given code page; in
// UTF-8, true unless byte i continues a character.
bool IsLeadPosition(const std::string& text, size_t i, int codePage);
// Position of the first occurrence of what in text at or after from that
// starts on a character boundary of codePage; npos when none.
size_t FindTextIn(const std::string& text, const std::string& what, size_t from, int codePage);

// The code page a Variant converts between 8-bit and wide text with: a Variant
// has no caller to hand one in, so the OS seam installs the source once (the
// current Env's code page, platform/os/EnvDefaults.cpp); 65001 until it has.
void SetVariantCodePageSource(int (*source)());
int VariantCodePage();

}  // namespace helmsor
