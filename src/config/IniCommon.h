// Steps shared by the server and the client configuration readers.
#pragma once

#include <string>

#include "config/HelmsorINI.h"
#include "platform/IniFile.h"
#include "platform/StringList.h"

namespace helmsor::config {

// "936" or "950" when the system's ANSI code page is one of them, else "437".
std::string OSCodePageText();

// The conversion types from the three code pages (exact text comparison).
TConvertType UIConvertType(const std::string& ui, const std::string& os);
TConvertType DBConvertType(const std::string& ui, const std::string& db);

// Reads folderValue ("ServerPath" / "ClientPath") and "ProfileType" of the
// installation key. False when the key cannot be opened.
bool ReadInstallationKey(const char* folderValue, std::string* folder, std::string* profileType);

// Where the configuration file lies: the per-user folder "<folder>Profile/
// <user>/" when the profile type asks for one and the file is there, else
// the installation folder.
struct IniLocation {
  std::string profilePath, profileUser, iniFileName;
};
IniLocation LocateIniFile(const std::string& folder, const std::string& profileType,
                          const std::string& fileName, const std::string& defaultUser);

// "1", "Y", "YES", "TRUE" (after upper-casing) are true.
bool IsYes(const std::string& value);

// The "WorkDLLPath" entries as name=value lines, in file order.
void ReadWorkDLLSection(const TIniFile& ini, TStringList* list);
// Replaces each line by its value as an absolute folder below base, or adds
// base + defaultSub when the list is empty.
void ResolveWorkDLLPaths(TStringList* list, const std::string& base, const std::string& defaultSub);

}  // namespace helmsor::config
