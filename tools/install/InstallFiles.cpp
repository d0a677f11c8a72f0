// The two files of an installation. Lines end with CR LF as the ERP's own
// files do; folders end with '/'.
#include <string>

#include "config/LibServer.h"
#include "helmsor/Exceptions.h"
#include "install/Install.h"
#include "platform/os/Env.h"
#include "services/Registration.h"

namespace helmsor::install {

namespace {

// Both file writers end here, so a helmsor Exception from the write reaches callers as the
// InstallError that Install.h promises.
void Write(const std::string& file, const std::string& text, FileAccess access) {
  try {
    CurrentEnv()->WriteFileAtomic(file, text, access);
  } catch (const Exception& e) {
    throw InstallError(std::string("cannot write the installation: ") + e.what());
  }
}

}  // namespace

// Install also parses this text in memory to create the tables before the registry file exists, so
// it must stay readable by MemRegistry::Parse.
std::string RegistryText(const RegistrySettings& r) {
  using services::RegistryQuoted;
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\QVR\\Helmsor]\r\n"
                     "\"ServerPath\"=" + RegistryQuoted(r.serverDir) + "\r\n";
  // These values belong to the key opened above, so they must precede the service entries.
  for (const auto& [name, value] : r.values) text += RegistryQuoted(name) + "=" + RegistryQuoted(value) + "\r\n";
  text += "\r\n";
  if (!r.serviceLibDir.empty()) text += services::ServiceRegistryEntries(r.serviceLibDir);
  return text;
}

void WriteRegistryFile(const std::string& file, const RegistrySettings& r) { Write(file, RegistryText(r), FileAccess::Shared); }

std::string ServerIniText(const ServerIni& ini) {
  std::string t = "[DBE Setting]\r\n";
  // Appends to t at once: a key lands in the section whose heading was added last, so the order of
  // calls matters.
  auto line = [&t](const char* key, const std::string& value) { t.append(key).append("=").append(value).append("\r\n"); };
  if (!ini.alias.empty()) line("MainAlias", ini.alias);
  const Product& product = ProductFor(ini.dbType);
  line("MainDBType", product.configNames[0]);
  line("MainDBName", ini.dbName);
  if (!product.fileDatabase) {
    line("MainServerName", ini.server);
    if (!ini.port.empty()) line("MainServerPort", ini.port);
    line("MainUserName", ini.user);
    line("XXXXXX", EncodeSQLSa(ini.password));
  }
  if (!ini.odbcDriver.empty()) line("MainODBCDriver", ini.odbcDriver);
  line("MainConnectionTimeOut", std::to_string(ini.connectionTimeOut));
  // Zero leaves this key out, while a connection timeout of 0 is still written.
  if (ini.commandTimeOut != 0) line("MainCommandTimeOut", std::to_string(ini.commandTimeOut));
  if (!ini.synchronous.empty()) line("MainSynchronous", ini.synchronous);
  if (!ini.journalMode.empty()) line("MainJournalMode", ini.journalMode);
  if (!ini.testVfs.empty()) line("MainTestVFS", ini.testVfs);
  t += "\r\n[BATCH Setting]\r\n";
  line("BATCHPath", ini.logDir);
  // Extra lines that open no section of their own fall under [BATCH Setting].
  return t + ini.extra;
}

// The folder is joined without a separator, so it must end with '/': "srv/" gives
// "srv/HelmsorS.ini", "srv" would give "srvHelmsorS.ini".
void WriteServerIni(const std::string& serverDir, const ServerIni& ini) {
  // It may hold the main database's password: the installing user's alone.
  Write(serverDir + "HelmsorS.ini", ServerIniText(ini), FileAccess::Private);
}

}  // namespace helmsor::install
