#include "config/IniCommon.h"

#include "platform/os/Env.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"

namespace helmsor {

std::string ResolvePath(const std::string& folder, const std::string& base) {
  if (IsAbsolutePath(folder)) return folder;
  // A Windows installation writes "\log\" for "log below the server folder".
  if (!folder.empty() && folder[0] == '\\') return base + folder.substr(1);
  return base + folder;
}

namespace config {

std::string OSCodePageText() {
  int cp = CurrentEnv()->AnsiCodePage();
  return cp == 936 || cp == 950 ? std::to_string(cp) : std::string("437");
}

TConvertType UIConvertType(const std::string& ui, const std::string& os) {
  if (ui == "950") return ctGBToBig5;
  if (ui == "936" && os == "950") return ctGBFont;
  return ctNone;
}

TConvertType DBConvertType(const std::string& ui, const std::string& db) {
  if (ui == "950" && db == "936") return ctGBToBig5;
  if (ui == "936" && db == "950") return ctBig5ToGB;
  return ctNone;
}

bool ReadInstallationKey(const char* folderValue, std::string* folder, std::string* profileType) {
  const Registry& reg = CurrentEnv()->GetRegistry();
  if (!reg.KeyExists(RegRoot::LocalMachine, kHelmsorRegKey)) return false;
  folder->clear();
  profileType->clear();
  reg.ReadString(RegRoot::LocalMachine, kHelmsorRegKey, folderValue, folder);
  reg.ReadString(RegRoot::LocalMachine, kHelmsorRegKey, "ProfileType", profileType);
  return true;
}

namespace {

// The process user as a folder name: at most 31 characters, and never a name
// that would leave the profile folder.
std::string ProfileUserName() {
  std::string user = CurrentEnv()->UserName();
  if (user.size() > 31 || user == "." || user == ".." || user.find_first_of("/\\") != std::string::npos) return {};
  return user;
}

}  // namespace

IniLocation LocateIniFile(const std::string& folder, const std::string& profileType, const std::string& fileName,
                          const std::string& defaultUser) {
  IniLocation loc{folder, defaultUser, {}};
  if (!profileType.empty() && profileType != "0") {
    loc.profileUser = ProfileUserName();
    loc.profilePath = folder + "Profile" + kPathSep + loc.profileUser + kPathSep;
  }
  loc.iniFileName = loc.profilePath + fileName;
  if (!CurrentEnv()->FileExists(loc.iniFileName)) {
    loc.profilePath = folder;
    loc.iniFileName = folder + fileName;
  }
  return loc;
}

bool IsYes(const std::string& value) {
  std::string v = UpperCase(value);
  return v == "1" || v == "Y" || v == "YES" || v == "TRUE";
}

void ReadWorkDLLSection(const TIniFile& ini, TStringList* list) {
  for (const auto& [name, value] : ini.ReadSection("WorkDLLPath")) list->Add(name + "=" + value);
}

void ResolveWorkDLLPaths(TStringList* list, const std::string& base, const std::string& defaultSub) {
  if (list->Count() == 0) {
    list->Add(base + defaultSub);
    return;
  }
  for (int i = 0; i < list->Count(); ++i) {
    // Resolved before the separator is added: an empty value is the base
    // folder itself, not the root that a lone separator would name here.
    (*list)[i] = IncludeTrailingSeparator(ResolvePath(list->ValueFromIndex(i), base));
  }
}

}  // namespace config
}  // namespace helmsor
