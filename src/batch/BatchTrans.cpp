// Per-row transactions with the run's commit and rollback tallies, and the
// audit columns stamped on the INSERT and UPDATE statements a job assigns.
// Grouped commits (several vouchers per transaction) are in BatchGroup.cpp.
#include <string>

#include "batch/BaseBatchSD.h"
#include "batch/BaseBatchSDU.h"
#include "db/Product.h"
#include "lib/StrUtils.h"
#include "platform/values/DateTime.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/Text.h"

namespace helmsor {

void RollbackQuietly(TQvADOConnection& db) {
  try {
    db.Rollback();
  } catch (...) {
  }
}

namespace {

// The override when it holds more than blanks, otherwise the run's value.
const std::string& AuditValue(const std::string& override, const std::string& value) {
  return IsBlank(override) ? value : override;
}

}  // namespace

// Runs one unit of work of the module in its own transaction and says how it
// ended; *reason gets the failure's text. A transaction that cannot begin (a
// write lock held past the time-out) is a failed unit like any other: the row
// is not lost in silence. In a dry run the work is rolled back where it would
// have been committed. The rollback request is consumed however the work
// ends, so it never reaches the next unit. A failure on a connection that
// is lost ends the unit Lost, or InDoubt when it was the commit that failed:
// the database may hold it committed.
TdmBatch::UnitEnd TdmBatch::RunUnit(void (TdmBatch::*work)(), std::string* reason) {
  FLedger.skipReason.clear();
  try {
    dbBatch.StartTransaction();
  } catch (const std::exception& e) {
    FRollbackRequested = false;
    *reason = std::string("the transaction could not begin: ") + e.what();
    FLostReason = EngineReason(e);
    return dbBatch.Lost() || !dbBatch.Connected() ? UnitEnd::Lost : UnitEnd::Failed;
  }
  bool committing = false;
  try {
    (this->*work)();
    if (FRollbackRequested) {
      FRollbackRequested = false;
      RollbackQuietly(dbBatch);
      *reason = FLedger.skipReason;
      return UnitEnd::RollbackRequested;
    }
    // The work's held statements fail as the work, not as the commit.
    dbBatch.SendHeld();
    if (!FLedger.CommitsUnits()) {
      dbBatch.Rollback();
      return UnitEnd::Rehearsed;
    }
    committing = true;
    dbBatch.Commit();
    return UnitEnd::Committed;
  } catch (const std::exception& e) {
    *reason = e.what();
    FLostReason = EngineReason(e);
  } catch (...) {
    *reason = "unknown failure";
  }
  FRollbackRequested = false;
  RollbackQuietly(dbBatch);
  if (dbBatch.Lost()) return committing ? UnitEnd::InDoubt : UnitEnd::Lost;
  return UnitEnd::Failed;
}

void TdmBatch::ReportEnd(UnitEnd end, const std::string& reason, bool counted) {
  switch (end) {
    case UnitEnd::Committed: ReportUnit(UnitOutcome::Committed, reason, counted); break;
    case UnitEnd::Rehearsed: ReportUnit(UnitOutcome::WouldCommit, reason, counted); break;
    case UnitEnd::RollbackRequested: ReportUnit(UnitOutcome::Skipped, reason); break;
    case UnitEnd::Failed:
    case UnitEnd::Lost: ReportUnit(UnitOutcome::RolledBack, reason); break;
    case UnitEnd::InDoubt: ReportUnit(UnitOutcome::InDoubt, reason); break;
  }
}

void TdmBatch::TransOneBatch() {
  if (FLedger.Grouping(ProductFor(FDBType).savepoints != nullptr)) {
    GroupedOneBatch();
    return;
  }
  std::string reason;
  UnitEnd end = RunUnit(&TdmBatch::DoOneBatch, &reason);
  if (end == UnitEnd::Lost || end == UnitEnd::InDoubt) end = AfterConnectionLoss(end, &TdmBatch::DoOneBatch, &reason);
  ReportEnd(end, reason, FCountCommit);
}

bool TdmBatch::TransSingleBatch() {
  std::string reason;
  UnitEnd end = RunUnit(&TdmBatch::DoSingleBatch, &reason);
  if (end == UnitEnd::Lost || end == UnitEnd::InDoubt) end = AfterConnectionLoss(end, &TdmBatch::DoSingleBatch, &reason);
  ReportEnd(end, reason, true);
  return end != UnitEnd::Failed && end != UnitEnd::InDoubt && end != UnitEnd::Lost;
}

// The stamp goes in as the template's one value, so a statement set again
// for every row compiles once; every other audit value is part of the text.
std::shared_ptr<const db::SqlTemplate> TdmBatch::AuditTemplate(const std::string& sql) const {
  std::string company = QuotedStr(AuditValue(FAuditCompany, FCompanyID));
  std::string user = QuotedStr(AuditValue(FAuditUser, FUserID));
  std::string t = Trim(sql);
  std::string word = UpperCase(t.substr(0, t.find(' ')));
  std::string head, mid;
  if (word.find("UPDATE") != std::string::npos) {
    SplitHead(t, " SET ", head);  // t keeps the assignments
    std::string table = Trim(GetField(head, " ", 2));
    head.append(" SET COMPANY=").append(company).append(", MODIFIER=").append(user).append(", MODI_DATE=");
    return std::make_shared<db::SqlTemplate>(
        std::vector<std::string>{std::move(head), ", " + ProductFlag(ProductFor(FDBType), table) + t});
  }
  // The insert form: the audit columns after the column list, their values
  // after the value list or before the FROM of an INSERT ... SELECT.
  std::string values = "," + company + "," + user + "," + QuotedStr(AuditValue(FAuditGroup, FUserGroup)) + ",";
  SplitHead(t, ")", head);
  head += ",COMPANY,CREATOR,USR_GROUP,CREATE_DATE,FLAG)";
  std::string tail;
  if (t.find("FROM") != std::string::npos) {
    SplitHead(t, "FROM", mid);
    tail = ",1 FROM " + t;
  } else {
    SplitHead(t, ")", mid);
    tail = ",1)" + t;
  }
  return std::make_shared<db::SqlTemplate>(std::vector<std::string>{head + mid + values, std::move(tail)});
}

const std::string& TdmBatch::AuditStamp() {
  const std::string& stamp = GetServerTimestamp();
  return AuditValue(FAuditDate, stamp);
}

std::string TdmBatch::AddAuditColumns(const std::string& sql) {
  std::string out;
  AuditTemplate(sql)->Text({AuditStamp()}, out);
  return out;
}

namespace {

// How long one reading of the server's clock serves. Within it the server's
// time is the reading plus the time elapsed here: a job that stamps every
// row asks the server once a second instead of once a row (a round trip
// each on a server), and a clock set anew on the server shows within it.
constexpr int64_t kServerClockReuseMicros = 1000000;
constexpr double kMicrosPerDay = 86400.0 * 1000000.0;

}  // namespace

const std::string& TdmBatch::GetServerTimestamp() {
  const int64_t now = CurrentEnv()->SteadyMicros();
  if (!FServerClock.read || now - FServerClock.takenAt >= kServerClockReuseMicros) {
    FServerClock = {};
    FServerClock.read = true;
    FServerClock.takenAt = now;
    try {
      qryGetDay.SetConnection(&dbBatch);
      qryGetDay.Close();
      qryGetDay.Open();
      FServerClock.serverTime = qryGetDay.FieldByName("TODAY").AsDateTime();
      qryGetDay.Close();
    } catch (...) {
      // The local clock serves when the server cannot tell its time.
      qryGetDay.Close();
      FServerClock.failed = true;
    }
  }
  double stamp = FServerClock.failed
                     ? Now()
                     : FServerClock.serverTime + static_cast<double>(now - FServerClock.takenAt) / kMicrosPerDay;
  FormatTimestampTo(stamp, FToday, FStampMemo);
  return FToday;
}

}  // namespace helmsor
