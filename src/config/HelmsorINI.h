// HelmsorINI: the readers of the server and client configuration.
//
// A reader is filled completely by its construction from the registry key
// "Software\QVR\Helmsor" (HKEY_LOCAL_MACHINE, through the current Env) and the
// INI file of the installation ("HelmsorS.ini" / "HelmsorC.ini"), read through
// its fields and released at once; it never refreshes. Construction never
// raises: a missing registry key gives FErrorCode "E;000015" (client: also
// "E;000016" for no server address), a missing file gives every default.
// Folders are held with a trailing separator.
#pragma once

#include <cstdint>
#include <string>

#include "db/Product.h"
#include "helmsor/Variant.h"
#include "platform/values/StringList.h"

namespace helmsor {

// Text conversion between GB (936) and BIG5 (950).
enum TConvertType : uint8_t { ctNone = 0, ctBig5ToGB = 1, ctGBToBig5 = 2, ctBig5Font = 3, ctGBFont = 4 };

// Which configuration and installation folder a window component uses.
enum TDesignType : uint8_t { dtClient = 0, dtServer = 1 };

// True for the MainDBType texts the server reader knows, and for an empty
// one (the default, SQL Server).
bool IsKnownMainDBType(const std::string& type);

// The registry key both readers and the alert log read.
inline constexpr const char* kHelmsorRegKey = "Software\\QVR\\Helmsor";

// A folder made absolute: an absolute folder ("/var/log/") is returned
// unchanged; a relative one ("log/", or "\log\" as a Windows installation
// writes it, the backslash dropped) is put below base.
std::string ResolvePath(const std::string& folder, const std::string& base);

// Reader of the server configuration "HelmsorS.ini".
class THelmsorIniS {
 public:
  THelmsorIniS();  // reads everything; never raises
  THelmsorIniS(const THelmsorIniS&) = delete;
  THelmsorIniS& operator=(const THelmsorIniS&) = delete;

  // True when the registry key and the file were read, False when reading
  // stopped early. Called by the constructor.
  bool ReadSettings();

  // The connection string of the main database for its product (FDBType).
  // Raises EDatabaseError when the reader has no settings (FDBSettings
  // unassigned). The password is in the result: never log it.
  std::string GetConnectionString() const;
  // Settings [0, 5], "MainServerName"; raises EVariantError without settings.
  std::string GetMainServerName() const;

  std::string FServerPath;
  std::string FProfilePath;
  std::string FProfileType = "0";
  std::string FProfileUser = "Default";
  std::string FUICodePage = "936";
  std::string FDBCodePage = "936";
  std::string FOSCodePage = "437";
  TConvertType FUIConvertType = ctNone;
  TConvertType FDBConvertType = ctNone;
  bool FSupportCallBack = false;
  std::string FIniFileName;
  // Rows 0..3, columns 0..7 (row 0: alias, user, password, type, database,
  // server, connection time-out, command time-out). Unassigned until the
  // registry key has been read.
  Variant FDBSettings;
  std::string FErrorCode;
  TStringList FWorkDLLPaths;
  std::string FVersion;
  uint8_t FDBType = kDBTypeMSSQL;
  std::string FSystemControlAddress;
  std::string FOtherSystemControlAddress;
  // ODBC products: driver name ("MainODBCDriver", the product's default when
  // absent), port ("MainServerPort", empty for the driver's default) and
  // whether the driver may write its own log files ("MainODBCLog", off unless
  // "Y" or "1").
  std::string FMainODBCDriver;
  std::string FMainServerPort;
  bool FMainODBCLog = false;
  // SQLite: the engine's synchronous setting ("MainSynchronous": FULL, EXTRA,
  // NORMAL or OFF; empty for the backend's default FULL). OFF gives up
  // durability and is meant for measurements and throwaway copies.
  std::string FMainSynchronous;
  // SQLite: the journal mode ("MainJournalMode": WAL, or a rollback journal
  // DELETE, TRUNCATE or PERSIST; empty for the backend's default WAL).
  std::string FMainJournalMode;
  // SQLite, for tests only: the fault-injecting VFS a test registered
  // ("MainTestVFS"; see the SQLite backend's "Test VFS").
  std::string FMainTestVFS;
};

// Reader of the client configuration "HelmsorC.ini".
class THelmsorIniC {
 public:
  THelmsorIniC();  // reads everything; never raises
  THelmsorIniC(const THelmsorIniC&) = delete;
  THelmsorIniC& operator=(const THelmsorIniC&) = delete;

  // True when the registry key, the file and at least one server address
  // were read. Called by the constructor.
  bool ReadSettings();

  std::string FClientPath;
  std::string FProfilePath;
  std::string FProfileType = "0";
  std::string FProfileUser = "Default";
  std::string FUICodePage = "936";
  std::string FDBCodePage = "936";
  std::string FOSCodePage = "437";
  TConvertType FUIConvertType = ctNone;
  TConvertType FDBConvertType = ctNone;
  bool FSupportCallBack = false;
  std::string FIniFileName;
  // Rows 0..1, one column per application server: row 0 its name or address,
  // row 1 its port (integer). Unassigned until servers are read.
  Variant FServers;
  std::string FErrorCode;
  std::string FLangType;
  TStringList FWorkDLLPaths;
  std::string FVersion;
  std::string FCreateGifBeforeSendEF;
  std::string FAutoCheckNewMsg;
  std::string FCheckInterval;
  std::string FPopupMsg;
  std::string FLoginCheck;
};

}  // namespace helmsor
