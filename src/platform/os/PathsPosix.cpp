/*
 * Splits and joins paths purely as text, without touching the file system.
 */
#include "platform/os/Paths.h"

#include "platform/values/Text.h"

namespace helmsor {

std::string IncludeTrailingSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == kPathSep) return folder;
  return folder + kPathSep;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == kPathSep; }

bool IsNetworkPath(const std::string& path) { return path.size() >= 2 && path[0] == kPathSep && path[1] == kPathSep; }

// Together with ExtractFileName this loses nothing: "/a/b.so" gives "/a/" and "b.so".
std::string ExtractFilePath(const std::string& fileName) {
  size_t p = fileName.rfind(kPathSep);
  return p == std::string::npos ? std::string() : fileName.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& fileName) {
  size_t p = fileName.rfind(kPathSep);
  return p == std::string::npos ? fileName : fileName.substr(p + 1);
}

std::string PlatformLibraryName(const std::string& name) {
  std::string file = ExtractFileName(name);
  // The dot is sought in the file name alone, so the folder in "/opt/v1.2/X" does not pass for an
  // extension and the result is "/opt/v1.2/X.so".
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) return name + ".so";
  if (SameText(file.substr(dot), ".dll")) return name.substr(0, name.size() - 4) + ".so";
  return name;
}

}  // namespace helmsor
