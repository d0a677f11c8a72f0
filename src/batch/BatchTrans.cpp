// Per-row transactions with the run's commit and rollback tallies, and the
// audit columns stamped on the INSERT and UPDATE statements a job assigns.
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/Dialect.h"
#include "lib/StrUtils.h"
#include "platform/DateTime.h"
#include "platform/Text.h"

namespace helmsor {

namespace {

// A rollback after a failure must not hide the failure it follows.
void RollbackQuietly(TQvADOConnection& db) {
  try {
    db.Rollback();
  } catch (...) {
  }
}

// The value as an SQL string literal: quotation marks doubled, so the value
// stays data.
std::string Literal(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// The override when it holds more than blanks, otherwise the run's value.
const std::string& AuditValue(const std::string& override, const std::string& value) {
  return Trim(override).empty() ? value : override;
}

}  // namespace

void TdmBatch::TransOneBatch() {
  dbBatch.StartTransaction();
  try {
    DoOneBatch();
    if (FRollbackRequested) {
      RollbackQuietly(dbBatch);
      FRollbackRequested = false;
      return;
    }
    dbBatch.Commit();
  } catch (...) {
    RollbackQuietly(dbBatch);
    ++FRollbackCount;
    WriteLog("RollBack !!");
    return;
  }
  if (FCountCommit) {
    ++FCommitCount;
    WriteLog("Commit !!");
  }
}

bool TdmBatch::TransSingleBatch() {
  dbBatch.StartTransaction();
  try {
    DoSingleBatch();
    if (FRollbackRequested) {
      RollbackQuietly(dbBatch);
      FRollbackRequested = false;
      return true;
    }
    dbBatch.Commit();
  } catch (...) {
    RollbackQuietly(dbBatch);
    ++FRollbackCount;
    WriteLog("RollBack !!");
    return false;
  }
  ++FCommitCount;
  WriteLog("Commit !!");
  return true;
}

std::string TdmBatch::AddAuditColumns(const std::string& sql) {
  std::string t = Trim(sql);
  std::string word = UpperCase(t.substr(0, t.find(' ')));
  std::string company = Literal(AuditValue(FAuditCompany, FCompanyID));
  std::string user = Literal(AuditValue(FAuditUser, FUserID));
  std::string stamp = GetServerTimestamp();
  std::string date = Literal(AuditValue(FAuditDate, stamp));

  if (word.find("UPDATE") != std::string::npos) {
    std::string head;
    SplitHead(t, " SET ", head);
    std::string table = Trim(GetField(head, " ", 2));
    return head + " SET COMPANY=" + company + ", MODIFIER=" + user + ", MODI_DATE=" + date + ", " +
           DialectFlag(DialectFor(FDBType), table) + t;
  }

  std::string group = Literal(AuditValue(FAuditGroup, FUserGroup));
  std::string values = "," + company + "," + user + "," + group + "," + date + ",1";
  std::string head;
  SplitHead(t, ")", head);
  head += ",COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG)";
  std::string mid;
  if (t.find("FROM") != std::string::npos) {
    SplitHead(t, "FROM", mid);
    mid += values + " FROM ";
  } else {
    SplitHead(t, ")", mid);
    mid += values + ")";
  }
  return head + mid + t;
}

std::string TdmBatch::GetServerTimestamp() {
  std::string result = FormatTimestamp(Now());
  try {
    qryGetDay.SetConnection(&dbBatch);
    qryGetDay.Close();
    qryGetDay.Open();
    std::string server = FormatTimestamp(qryGetDay.FieldByName("TODAY").AsDateTime());
    qryGetDay.Close();
    result = server;
  } catch (...) {
    // The local clock serves when the server cannot tell its time.
    qryGetDay.Close();
  }
  FToday = result;
  return result;
}

}  // namespace helmsor
