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
// "The system cannot find the file specified." for ERROR_FILE_NOT_FOUND, ...
std::string ErrorText(DWORD error);

}  // namespace helmsor::win
