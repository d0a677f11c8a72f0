// Result recording (the code and message the batch server reads back) and
// the company set-up that connects dbBatch and prepares the message query.
#include <algorithm>
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "db/Product.h"
#include "config/HelmsorINI.h"
#include "platform/os/Env.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "platform/values/Text.h"

namespace helmsor {

void TdmBatch::AddError(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) {
    FResultCode.clear();
    FResultMessage.clear();
    FLedger.errors = 0;
    return;
  }
  ++FLedger.errors;
  FResultCode += "E;-1; ";
  if (FResultMessage.find(t) == std::string::npos) FResultMessage += t + "; ";
}

namespace {

// Closes every query open on the connection, then the connection.
void Disconnect(TQvADOConnection& db) {
  for (int i = db.DataSetCount() - 1; i >= 0; --i) db.DataSets(i)->Close();
  db.Close();
}

const char kSetupFailed[] = "Company set-up failed: ";

// What keeps the reader's configuration from being used, or empty. The texts
// name the registry file and key, the configuration file and the setting;
// never a password.
std::string ReaderProblem(const THelmsorIniS& ini) {
  Env* env = CurrentEnv();
  const std::string key = std::string("HKEY_LOCAL_MACHINE\\") + kHelmsorRegKey;
  const std::string registry = RegistryFilePath();
  if (!ini.FErrorCode.empty())
    return "the registry has no key " + key + " (registry file " + registry +
           (env->FileExists(registry) ? ", not a registry export holding that key)" : ", which does not exist)");
  if (ini.FDBSettings.IsEmpty()) return "ServerPath of " + key + " in " + registry + " is empty";
  if (!env->FileExists(ini.FIniFileName)) {
    std::string why = "the configuration file " + ini.FIniFileName + " does not exist";
    if (ini.FServerPath.find_first_of("\\:") != std::string::npos)
      why += " (ServerPath " + ini.FServerPath + " is written as a Windows folder; use a folder with /)";
    return why;
  }
  std::string type = ini.FDBSettings.At(0, 3).AsString();
  if (!IsKnownMainDBType(type))
    return "unknown MainDBType '" + type + "' in " + ini.FIniFileName;
  return {};
}

}  // namespace

int32_t CommitIntervalSetting(const TIniFile& file) {
  // Anything but a whole number of at least 1 keeps the default, one voucher
  // per transaction.
  return std::max(1, file.ReadInteger("BATCH Setting", "CommitInterval", 1));
}

void TdmBatch::ReadBatchSettings(const std::string& iniFileName, const std::string& serverPath) {
  TIniFile file(iniFileName);
  std::string logPath = Trim(file.ReadString("BATCH Setting", "BATCHPath", ""));
  // A relative folder is below the server folder, as every other folder of
  // the configuration is (never below the current folder, which under cron
  // is the home folder).
  FLogPath = logPath.empty() ? std::string() : IncludeTrailingSeparator(ResolvePath(logPath, serverPath));
  FLedger.SetCommitInterval(CommitIntervalSetting(file));
}

void TdmBatch::SetCompanyID(const std::string& companyID) {
  FCompanyID = companyID;
  FLedger.SetCommitInterval(1);
  FWorkDLLPaths = std::make_unique<TStringList>();
  // A failure of the set-up is recorded with its cause (the run then goes on
  // and fails at its first statement, as before): otherwise the operator
  // reads only that the connection is not open.
  try {
    {
      THelmsorIniS ini;
      std::string problem = ReaderProblem(ini);
      if (!problem.empty()) AddError(kSetupFailed + problem);
      if (!ini.FErrorCode.empty()) return;
      // An unknown product is not taken for SQL Server.
      if (!ini.FDBSettings.IsEmpty() && IsKnownMainDBType(ini.FDBSettings.At(0, 3).AsString())) {
        FHomePath = ini.FServerPath;
        FModiPath = FHomePath + "s_Modi" + kPathSep;
        FPkgPath = FHomePath + "s_pkg" + kPathSep;
        FMainAlias = ini.FDBSettings.At(0, 0).AsString();
        FMainDBName = ini.FDBSettings.At(0, 4).AsString();
        FConnectTimeOut = ini.FDBSettings.At(0, 6).AsInt();
        // The log folder before the connection: a run whose database cannot
        // be reached still keeps its record where the configuration says.
        ReadBatchSettings(ini.FIniFileName, ini.FServerPath);

        if (dbBatch.Connected()) Disconnect(dbBatch);
        dbBatch.SetConnectionString(ini.GetConnectionString());
        try {
          dbBatch.Open();
        } catch (const std::exception& e) {
          // A configuration that was read whole and still cannot connect:
          // the run stops here with the cause as its first text, since
          // nothing can run without the database (BatchConnection.cpp). A
          // faulty configuration is named above, and its consequence below.
          if (!problem.empty()) throw;
          Unreachable("cannot connect to the main database " + ini.FDBSettings.At(0, 4).AsString() + ": " +
                      EngineReason(e));
          return;
        }

        if (qryMsg.Prepared()) qryMsg.UnPrepare();
        qryMsg.SQLClear();
        qryMsg.SQLAdd(" Select TYPE as IDTYPE, ID as IDCODE, MSG as MSG from $$MSG" + FLanguage);
        qryMsg.SQLAdd(" WHERE TYPE=:IDType and ID=:IDCode");
        FMsgPrefix.clear();
        ApplyTablePrefixByLine(*this, "qryMsg", FMsgPrefix);
        if (!qryMsg.Prepared()) qryMsg.Prepare();

        FDBType = ini.FDBType;
        qryGetDay.SQLClear();
        qryGetDay.SQLAdd(ProductFor(FDBType).serverTimeSQL);
        ForgetServerClock();
      }
      FWorkDLLPaths->Assign(ini.FWorkDLLPaths);
    }
  } catch (const std::exception& e) {
    // Connect failures name the server and the database, never the password.
    AddError(kSetupFailed + std::string(e.what()));
  } catch (...) {
    AddError(std::string(kSetupFailed) + "unknown failure");
  }
}

}  // namespace helmsor
