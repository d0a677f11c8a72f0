// Windows paths: '\' and '/' both separate; "C:\", "\\server\share\" and a
// path from the Linux side under Wine ("/tmp/x", drive Z:) are absolute, while
// a single leading backslash is the ERP's "below the installation folder"
// ("\log\" in an INI file); library names keep their ".dll".
#include "platform/os/Paths.h"

#include "platform/values/Text.h"

namespace helmsor {

namespace {
bool IsSep(char c) { return c == '\\' || c == '/'; }

size_t LastSep(const std::string& path) {
  size_t p = path.find_last_of("\\/");
  // "C:name" is the file name on drive C's current folder.
  if (p == std::string::npos && path.size() >= 2 && path[1] == ':') return 1;
  return p;
}
}  // namespace

std::string IncludeTrailingSeparator(const std::string& folder) {
  if (folder.empty() || IsSep(folder.back())) return folder;
  return folder + kPathSep;
}

bool IsAbsolutePath(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && IsSep(path[2])) return true;
  return IsNetworkPath(path) || (!path.empty() && path[0] == '/');
}

bool IsNetworkPath(const std::string& path) { return path.size() >= 2 && IsSep(path[0]) && IsSep(path[1]); }

std::string ExtractFilePath(const std::string& fileName) {
  size_t p = LastSep(fileName);
  return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& fileName) {
  size_t p = LastSep(fileName);
  return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string PlatformLibraryName(const std::string& name) {
  return ExtractFileName(name).find('.') == std::string::npos ? name + ".dll" : name;
}

}  // namespace helmsor
