// Path helpers. The separator is the platform's ('/' on Linux, '\\' on
// Windows, where '/' is read as one too); folders are held with a trailing
// separator; file names are formed by concatenation.
#pragma once

#include <string>

namespace helmsor {

#if defined(_WIN32)
constexpr char kPathSep = '\\';
#else
constexpr char kPathSep = '/';
#endif

// Appends the separator when the text is not empty and lacks it.
std::string IncludeTrailingSeparator(const std::string& folder);
// Absolute: a leading separator here (a drive or UNC part on Windows).
bool IsAbsolutePath(const std::string& path);
// A network path begins with two separators.
bool IsNetworkPath(const std::string& path);
// The folder part of a file name, with its trailing separator ("" for none).
std::string ExtractFilePath(const std::string& fileName);
std::string ExtractFileName(const std::string& fileName);
// Library names of the ERP map to this platform's: on Linux "X.dll" and
// "XS.DLL" become "X.so" and "XS.so" and a name without an extension gets
// ".so"; on Windows they stay as they are and a bare name gets ".dll".
std::string PlatformLibraryName(const std::string& name);

}  // namespace helmsor
