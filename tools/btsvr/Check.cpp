#include "Check.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/os/Env.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"

namespace btsvr {

using helmsor::CurrentEnv;
using helmsor::THelmsorIniS;

namespace {

constexpr int kConfig = 78;

}  // namespace

std::vector<Finding> CheckConfiguration(const THelmsorIniS& ini) {
  std::vector<Finding> out;
  auto add = [&out](int status, std::string item, std::string detail) {
    out.push_back({status, std::move(item), std::move(detail)});
    return status == 0;
  };
  helmsor::Env* env = CurrentEnv();
  std::string registry = helmsor::RegistryFilePath();
  std::string unreadable = RegistryFileProblem(registry);
  if (!add(unreadable.empty() ? 0 : kConfig, "registry file",
           unreadable.empty() ? registry
                              : "cannot read registry file " + registry + ": " + unreadable +
                                    " (give --registry FILE or set HELMSOR_REGISTRY)"))
    return out;
  std::string key = std::string("HKEY_LOCAL_MACHINE\\") + helmsor::kHelmsorRegKey;
  if (!add(env->GetRegistry().KeyExists(helmsor::RegRoot::LocalMachine, helmsor::kHelmsorRegKey) ? 0 : kConfig,
           "installation key", key + (ini.FErrorCode.empty() ? "" : " is missing from " + registry)))
    return out;
  if (!add(ini.FServerPath.empty() ? kConfig : 0, "ServerPath",
           ini.FServerPath.empty() ? "missing or empty under " + key : ini.FServerPath))
    return out;
  if (!add(env->DirExists(ini.FServerPath) ? 0 : kConfig, "server folder",
           ini.FServerPath + (env->DirExists(ini.FServerPath) ? "" : " is not a folder on this machine")))
    return out;
  bool iniThere = !ini.FIniFileName.empty() && env->FileExists(ini.FIniFileName);
  if (!add(iniThere ? 0 : kConfig, "HelmsorS.ini",
           (ini.FIniFileName.empty() ? ini.FServerPath + "HelmsorS.ini" : ini.FIniFileName) +
               (iniThere ? "" : " does not exist")))
    return out;
  std::string type = ini.FDBSettings.IsArray() ? ini.FDBSettings.At(0, 3).AsString() : "";
  bool known = helmsor::IsKnownMainDBType(type);
  add(known ? 0 : kConfig, "database type",
      "MainDBType=" + type + (known ? "" : " is not a known product (MSSQL, ORACLE, DB2, SQLITE, POSTGRESQL)"));
  return out;
}

std::string RegistryFileProblem(const std::string& file) {
  // The reading itself tells why it fails: missing, a folder, no permission.
  std::string text;
  try {
    if (CurrentEnv()->ReadFile(file, &text)) return {};
    struct stat st {};
    return std::strerror(stat(file.c_str(), &st) == 0 ? ENOENT : errno);
  } catch (const std::exception& e) {
    // The reader's text names the file again: keep its reason only.
    std::string why = e.what();
    size_t named = why.rfind("\": ");
    return named == std::string::npos ? why : why.substr(named + 3);
  }
}

// The pointer leads into the caller's vector, so it is valid only until that vector grows or goes
// away.
const Finding* FirstProblem(const std::vector<Finding>& findings) {
  for (const Finding& f : findings)
    if (f.status != 0) return &f;
  return nullptr;
}

}  // namespace btsvr
