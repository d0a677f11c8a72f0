// The context check that gates a run's preparation, the SQL Server version
// detection, and the look-up of the running user's group.
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "db/Product.h"

namespace helmsor {

// Gates a run on its identifying values and, where the product asks for it, reduces the server's
// version text to a short release in FSQLVersion. The check and the group look-up both reuse
// qryMain, so neither may run while its rows are still needed. Text with neither mark, even empty
// text, gives "8.0".
std::string SqlVersionFromText(const std::string& versionText) {
  if (versionText.find(" 6.50") != std::string::npos) return "6.5";
  if (versionText.find(" 7.00") != std::string::npos) return "7.0";
  return "8.0";
}

bool TdmBatch::CheckBatchContext() {
  struct Required {
    const std::string& value;
    const char* recorded;
    const char* logged;
  };
  const Required required[] = {
      {FUserID, "No UserID !! ", "No UserID !!"},
      {FConnection, "No Connection !!", "No Connection !!"},
      {FCompanyID, "No CompanyID !!", "No CompanyID !!"},
      {FBatchID, "No BatchID !!", "No BatchID !!"},
      {FQueueID, "No QueueID !!", "No QueueID !!"},
  };
  // Carries on after a gap, so one run reports all missing values.
  for (const Required& r : required) {
    if (!r.value.empty()) continue;
    AddError(r.recorded);
    WriteLog(r.logged);
  }

  if (ProductFor(FDBType).detectVersion) {
    try {
      qryMain.Close();
      qryMain.SQLClear();
      qryMain.SQLAdd(" select SQLVERSION=@@version ");
      qryMain.Open();
      qryMain.First();
      // Without a row, FSQLVersion keeps its former value and no error is recorded.
      if (!qryMain.Eof()) {
        FSQLVersion = qryMain.FieldByName("SQLVERSION").AsString();
        FSQLVersion = SqlVersionFromText(FSQLVersion);
      }
    } catch (const std::exception&) {
      AddError("Can not find @@version !!");
      WriteLog("Can not find @@version  !!");
    }
  }
  // A message already in FResultMessage before this check also makes it fail.
  return FResultMessage.empty();
}

std::string TdmBatch::GetUserGroup() {
  // Stays empty when no row matches FUserID; a failing look-up raises.
  std::string group;
  LookUpOnMain(*this, " SELECT MF004 FROM $$ADMMF WHERE MF001=:MF001 ", "MF001", FUserID,
               [&group](TQvADOQuery& q) { group = q.FieldByName("MF004").AsString(); });
  return group;
}

}  // namespace helmsor
