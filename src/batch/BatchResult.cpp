// Result recording (the code and message the batch server reads back) and
// the company set-up that connects dbBatch and prepares the message query.
#include <algorithm>
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "db/Product.h"
#include "config/HelmsorINI.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace helmsor {

void TdmBatch::AddError(const std::string& text) {
  std::string t = Trim(text);
  if (t.empty()) {
    FResultCode.clear();
    FResultMessage.clear();
    return;
  }
  FResultCode += "E;-1; ";
  if (FResultMessage.find(t) == std::string::npos) FResultMessage += t + "; ";
}

namespace {

// Closes every query open on the connection, then the connection.
void Disconnect(TQvADOConnection& db) {
  for (int i = db.DataSetCount() - 1; i >= 0; --i) db.DataSets(i)->Close();
  db.Close();
}

}  // namespace

int32_t CommitIntervalSetting(const TIniFile& file) {
  // Anything but a whole number of at least 1 keeps the default, one voucher
  // per transaction.
  return std::max(1, file.ReadInteger("BATCH Setting", "CommitInterval", 1));
}

void TdmBatch::SetCompanyID(const std::string& companyID) {
  FCompanyID = companyID;
  FCommitInterval = 1;
  FWorkDLLPaths = std::make_unique<TStringList>();
  // The set-up reports nothing: a failure shows later as a missing connection,
  // missing folders or a log that cannot be saved.
  try {
    std::string iniFileName, serverPath;
    bool haveSettings = false;
    {
      THelmsorIniS ini;
      if (!ini.FErrorCode.empty()) return;
      if (!ini.FDBSettings.IsEmpty()) {
        haveSettings = true;
        FHomePath = ini.FServerPath;
        FModiPath = FHomePath + "s_Modi" + kPathSep;
        FPkgPath = FHomePath + "s_pkg" + kPathSep;
        FMainAlias = ini.FDBSettings.At(0, 0).AsString();
        iniFileName = ini.FIniFileName;
        serverPath = ini.FServerPath;

        if (dbBatch.Connected()) Disconnect(dbBatch);
        dbBatch.SetConnectionString(ini.GetConnectionString());
        dbBatch.Open();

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
    if (!haveSettings) return;
    TIniFile file(iniFileName);
    std::string logPath = Trim(file.ReadString("BATCH Setting", "BATCHPath", ""));
    // A relative folder is below the server folder, as every other folder of
    // the configuration is (never below the current folder, which under cron
    // is the home folder).
    FLogPath = logPath.empty() ? std::string() : IncludeTrailingSeparator(ResolvePath(logPath, serverPath));
    FCommitInterval = CommitIntervalSetting(file);
  } catch (...) {
  }
}

}  // namespace helmsor
