// The server configuration reader: registry key, then "HelmsorS.ini".
#include "config/IniCommon.h"
#include "config/LibServer.h"
#include "platform/os/Paths.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

constexpr const char* kDBE = "DBE Setting";

// The value of a key, or fallback when it is blank after trimming.
std::string OrWhenBlank(const std::string& value, const std::string& fallback) {
  // Trimming only decides whether the value is blank; a value that is kept is returned with its
  // spaces.
  return Trim(value).empty() ? fallback : value;
}

}  // namespace

bool IsKnownMainDBType(const std::string& type) {
  // Surrounding spaces are dropped before the lookup, so a text of spaces alone counts as empty
  // and is accepted.
  std::string t = Trim(type);
  return t.empty() || ProductOfConfigName(t) != nullptr;
}

THelmsorIniS::THelmsorIniS() {
  try {
    ReadSettings();
  } catch (const std::exception& e) {
    // A reader reports through its fields; the message names only the file.
    WriteAlertLog("THelmsorIniS: reading " + FIniFileName + " failed: " + e.what());
  }
}

bool THelmsorIniS::ReadSettings() {
  config::ResetReader(*this);
  // A second reading starts afresh rather than adding to the first.
  FDBSettings = Variant();
  if (!config::LocateReaderFile(*this, "ServerPath", &FServerPath, "HelmsorS.ini")) return false;

  FDBSettings = Variant::Array({{0, 3}, {0, 7}});
  Variant& s = FDBSettings;
  TIniFile ini(FIniFileName);
  FVersion = ini.ReadString("ProductVersion", "Version", "");
  FUICodePage = ini.ReadString("CodePage", "UICodePage", FOSCodePage);
  FDBCodePage = ini.ReadString("CodePage", "DBCodePage", "936");
  s.At(0, 1) = ini.ReadString(kDBE, "MainUserName", "sa");
  s.At(0, 2) = DecodeSQLSa(ini.ReadString(kDBE, "XXXXXX", ""));
  s.At(0, 0) = ini.ReadString(kDBE, "MainAlias", "Fendrel");
  s.At(0, 3) = ini.ReadString(kDBE, "MainDBType", "MSSQL");
  s.At(0, 4) = ini.ReadString(kDBE, "MainDBName", "");
  s.At(0, 5) = ini.ReadString(kDBE, "MainServerName", "");
  FSystemControlAddress = OrWhenBlank(ini.ReadString(kDBE, "SystemControlAddress", ""), s.At(0, 5).AsString());
  FOtherSystemControlAddress =
      OrWhenBlank(ini.ReadString(kDBE, "OtherSystemControlAddress", ""), s.At(0, 5).AsString());
  s.At(0, 6) = ini.ReadInteger(kDBE, "MainConnectionTimeOut", 300);
  s.At(0, 7) = ini.ReadInteger(kDBE, "MainCommandTimeOut", 3000);
  FMainODBCDriver = ini.ReadString(kDBE, "MainODBCDriver", "");
  FMainServerPort = ini.ReadString(kDBE, "MainServerPort", "");
  FMainODBCLog = config::IsYes(ini.ReadString(kDBE, "MainODBCLog", "N"));
  FMainSynchronous = Trim(ini.ReadString(kDBE, "MainSynchronous", ""));
  FMainJournalMode = Trim(ini.ReadString(kDBE, "MainJournalMode", ""));
  FMainTestVFS = Trim(ini.ReadString(kDBE, "MainTestVFS", ""));
  s.At(1, 0) = ini.ReadString(kDBE, "TempAlias", "FendrelTemp");
  s.At(1, 1) = ini.ReadString(kDBE, "TempUserName", "sa");
  s.At(1, 2) = DecodeSQLSa(ini.ReadString(kDBE, "TempPassword", ""));
  s.At(1, 3) = ini.ReadString(kDBE, "TempDBType", "PARADOX");
  s.At(1, 4) = ini.ReadString(kDBE, "TempDBName", "");
  s.At(1, 5) = ini.ReadString(kDBE, "TempDriverName", "PostgreSQL");
  s.At(1, 6) = ini.ReadInteger(kDBE, "TempConnectionTimeOut", 300);
  s.At(1, 7) = ini.ReadInteger(kDBE, "TempCommandTimeOut", 3000);
  s.At(2, 0) = Trim(ini.ReadString("DBPasswordCtrl", "ComputerName", ""));
  s.At(2, 1) = ini.ReadInteger("DBPasswordCtrl", "ServerPort", 211);
  s.At(2, 2) = ini.ReadInteger("DBPasswordCtrl", "ClientSocketPort", 1024);
  FSupportCallBack = config::IsYes(ini.ReadString("DBPasswordCtrl", "SupportCallBack", "0"));
  s.At(2, 3) = ini.ReadString(kDBE, "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
  s.At(3, 0) = ini.ReadString(kDBE, "EctAlias", "EDIDATA");
  s.At(3, 1) = ini.ReadString(kDBE, "EctUserName", "sa");
  s.At(3, 2) = ini.ReadString(kDBE, "EctPassword", "");
  config::ReadWorkDLLSection(ini, &FWorkDLLPaths);

  FDBType = ProductCodeOf(s.At(0, 3).AsString());
  if (FMainODBCDriver.empty()) FMainODBCDriver = ProductFor(FDBType).odbcDriver;
  FUIConvertType = config::UIConvertType(FUICodePage, FOSCodePage);
  FDBConvertType = config::DBConvertType(FUICodePage, FDBCodePage);
  config::ResolveWorkDLLPaths(&FWorkDLLPaths, FServerPath, std::string("S_PKG") + kPathSep);
  return true;
}

// GetConnectionString calls this for the server part, after it has checked that the settings are
// an array.
std::string THelmsorIniS::GetMainServerName() const { return FDBSettings.At(0, 5).AsString(); }

}  // namespace helmsor
