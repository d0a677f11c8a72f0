// Steps shared by the server and the client configuration readers.
#pragma once

#include <string>

#include "config/HelmsorINI.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/values/StringList.h"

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

// The first steps of every reader: the fields back to their first values,
// the code pages of the system and the conversion types they give.
template <class Reader>
void ResetReader(Reader& r) {
  r.FErrorCode.clear();
  r.FProfilePath.clear();
  r.FProfileType = "0";
  r.FProfileUser = "Default";
  r.FDBCodePage = "936";
  r.FOSCodePage = OSCodePageText();
  r.FUICodePage = r.FOSCodePage;
  r.FSupportCallBack = false;
  r.FUIConvertType = UIConvertType(r.FUICodePage, r.FOSCodePage);
  r.FDBConvertType = DBConvertType(r.FUICodePage, r.FDBCodePage);
  r.FIniFileName.clear();
  r.FWorkDLLPaths.Clear();
}

// Reads the installation folder (folderValue of the key) into *folder and
// the profile type, then finds fileName. False when reading stops here:
// with "E;000015" when the key is missing, without a code when the folder
// is empty.
template <class Reader>
bool LocateReaderFile(Reader& r, const char* folderValue, std::string* folder, const std::string& fileName) {
  folder->clear();
  if (!ReadInstallationKey(folderValue, folder, &r.FProfileType)) {
    r.FErrorCode = "E;000015";
    return false;
  }
  if (folder->empty()) return false;
  *folder = IncludeTrailingSeparator(*folder);
  IniLocation loc = LocateIniFile(*folder, r.FProfileType, fileName, r.FProfileUser);
  r.FProfilePath = loc.profilePath;
  r.FProfileUser = loc.profileUser;
  r.FIniFileName = loc.iniFileName;
  return true;
}

// "1", "Y", "YES", "TRUE" (after upper-casing) are true.
bool IsYes(const std::string& value);

// The "WorkDLLPath" entries as name=value lines, in file order.
void ReadWorkDLLSection(const TIniFile& ini, TStringList* list);
// Replaces each line by its value as an absolute folder below base, or adds
// base + defaultSub when the list is empty.
void ResolveWorkDLLPaths(TStringList* list, const std::string& base, const std::string& defaultSub);

}  // namespace helmsor::config
