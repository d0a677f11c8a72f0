// The client configuration reader: registry key, then "HelmsorC.ini".
#include <vector>

#include "config/IniCommon.h"
#include "config/LibServer.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

// "a;b;c" -> {"a", "b", "c"}; names are not trimmed one by one.
std::vector<std::string> SplitServers(std::string d) {
  // d is a copy, consumed from the front. "a;;b" gives "a", "" and "b": an empty name between
  // separators keeps its place, while a separator at the very end adds none.
  std::vector<std::string> names;
  while (!d.empty()) {
    size_t semi = d.find(';');
    if (semi == std::string::npos) {
      names.push_back(d);
      d.clear();
    } else {
      names.push_back(d.substr(0, semi));
      d.erase(0, semi + 1);
    }
  }
  return names;
}

}  // namespace

THelmsorIniC::THelmsorIniC() {
  try {
    ReadSettings();
  } catch (const std::exception& e) {
    // Fields set before the exception keep their values, and the object still counts as
    // constructed.
    WriteAlertLog("THelmsorIniC: reading " + FIniFileName + " failed: " + e.what());
  }
}

bool THelmsorIniC::ReadSettings() {
  config::ResetReader(*this);
  // A second reading starts afresh rather than adding to the first.
  FServers = Variant();
  if (!config::LocateReaderFile(*this, "ClientPath", &FClientPath, "HelmsorC.ini")) return false;

  TIniFile ini(FIniFileName);
  FLangType = ini.ReadString("Client Components", "LangType", "ENG");
  FVersion = ini.ReadString("ProductVersion", "Version", "");
  FCreateGifBeforeSendEF = ini.ReadString("UserDefine", "CreateGifBeforeSendEF", "Y");
  // The default is FOSCodePage, so without an entry the user interface follows that page; the
  // field must have its value before this line.
  FUICodePage = ini.ReadString("CodePage", "UICodePage", FOSCodePage);
  FDBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
  FSupportCallBack = config::IsYes(ini.ReadString("Server Information", "SupportCallBack", "0"));
  std::string servers = Trim(ini.ReadString("Server Information", "ComputerName", "127.0.0.1"));
  int port = ini.ReadInteger("Server Information", "ServerPort", 211);
  config::ReadWorkDLLSection(ini, &FWorkDLLPaths);
  FAutoCheckNewMsg = ini.ReadString("TaskMessageCenter Setting", "AutoCheckNewMsg", "1");
  FCheckInterval = ini.ReadString("TaskMessageCenter Setting", "CheckInterval", "1");
  FPopupMsg = ini.ReadString("TaskMessageCenter Setting", "PopupMsg", "1");
  FLoginCheck = ini.ReadString("TaskMessageCenter Setting", "LoginCheck", "0");

  // Both conversions are derived from the code pages, so they come after the pages are read.
  FUIConvertType = config::UIConvertType(FUICodePage, FOSCodePage);
  FDBConvertType = config::DBConvertType(FUICodePage, FDBCodePage);

  // Matters for a lone ";": it becomes empty and is reported as no server, where SplitServers
  // would return one empty name.
  if (!servers.empty() && servers.back() == ';') servers.pop_back();
  if (servers.empty()) {
    FErrorCode = "E;000016";
    return false;
  }
  std::vector<std::string> names = SplitServers(servers);
  // names holds at least one entry here, so the upper column bound is never below 0. "hostA;hostB"
  // with port 211 gives columns 0 and 1, with 211 in row 1 of both: the servers share one port.
  FServers = Variant::Array({{0, 1}, {0, static_cast<int32_t>(names.size()) - 1}});
  for (size_t i = 0; i < names.size(); ++i) {
    FServers.At(0, static_cast<int32_t>(i)) = names[i];
    FServers.At(1, static_cast<int32_t>(i)) = port;
  }

  // Needs the list ReadWorkDLLSection filled and the FClientPath found at the start.
  config::ResolveWorkDLLPaths(&FWorkDLLPaths, FClientPath, std::string("C_PKG") + kPathSep);
  return true;
}

}  // namespace helmsor
