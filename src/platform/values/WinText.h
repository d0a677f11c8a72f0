// Helpers of the Windows implementations only (never included elsewhere, so
// windows.h and its macros stay out of the shared headers): the ANSI/UTF-16
// conversions the API calls need and the system's text for an error code.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The Env interface has a LoadLibrary of its own.
#undef LoadLibrary

#include <string>

namespace helmsor::win {

// Between a code page's bytes and UTF-16; CP_ACP is the process's ANSI code page.
std::wstring Wide(const std::string& text, UINT codePage = CP_ACP);
std::string Narrow(const std::wstring& text, UINT codePage = CP_ACP);
// The system's text for an error code ("The system cannot find the file
// specified." for ERROR_FILE_NOT_FOUND), or with messages that module's own
// (winhttp.dll's for its ERROR_WINHTTP_* codes), in the ANSI code page as
// every other text of the system; "error N" when there is none.
std::string ErrorText(DWORD error, HMODULE messages = nullptr);
// The same with the code, for a message that carries no code of its own:
// "The system cannot find the file specified (error 2)".
std::string ErrorTextAndCode(DWORD error, HMODULE messages = nullptr);

}  // namespace helmsor::win
