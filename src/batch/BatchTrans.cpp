// Per-row transactions with the run's commit and rollback tallies, and the
// audit columns stamped on the INSERT and UPDATE statements a job assigns.
#include <string>

#include "batch/BaseBatchSD.h"
#include "db/Product.h"
#include "lib/StrUtils.h"
#include "platform/DateTime.h"
#include "platform/Env.h"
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

// The override when it holds more than blanks, otherwise the run's value.
const std::string& AuditValue(const std::string& override, const std::string& value) {
  return IsBlank(override) ? value : override;
}

}  // namespace

enum class TdmBatch::UnitEnd : uint8_t { Committed, Rehearsed, RollbackRequested, Failed };

// Runs one unit of work of the module in its own transaction and says how it
// ended; *reason gets the failure's text. A transaction that cannot begin (a
// write lock held past the time-out) is a failed unit like any other: the row
// is not lost in silence. In a dry run the work is rolled back where it would
// have been committed. The rollback request is consumed however the work
// ends, so it never reaches the next unit.
TdmBatch::UnitEnd TdmBatch::RunUnit(void (TdmBatch::*work)(), std::string* reason) {
  FSkipReason.clear();
  try {
    dbBatch.StartTransaction();
  } catch (const std::exception& e) {
    FRollbackRequested = false;
    *reason = std::string("the transaction could not begin: ") + e.what();
    return UnitEnd::Failed;
  }
  try {
    (this->*work)();
    if (FRollbackRequested) {
      FRollbackRequested = false;
      RollbackQuietly(dbBatch);
      *reason = FSkipReason;
      return UnitEnd::RollbackRequested;
    }
    if (FRunOptions.dryRun) {
      dbBatch.Rollback();
      return UnitEnd::Rehearsed;
    }
    dbBatch.Commit();
    return UnitEnd::Committed;
  } catch (const std::exception& e) {
    *reason = e.what();
  } catch (...) {
    *reason = "unknown failure";
  }
  FRollbackRequested = false;
  RollbackQuietly(dbBatch);
  return UnitEnd::Failed;
}

void TdmBatch::ReportEnd(UnitEnd end, const std::string& reason, bool counted) {
  switch (end) {
    case UnitEnd::Committed: ReportUnit(UnitOutcome::Committed, reason, counted); break;
    case UnitEnd::Rehearsed: ReportUnit(UnitOutcome::WouldCommit, reason, counted); break;
    case UnitEnd::RollbackRequested: ReportUnit(UnitOutcome::Skipped, reason); break;
    case UnitEnd::Failed: ReportUnit(UnitOutcome::RolledBack, reason); break;
  }
}

void TdmBatch::TransOneBatch() {
  std::string reason;
  UnitEnd end = RunUnit(&TdmBatch::DoOneBatch, &reason);
  ReportEnd(end, reason, FCountCommit);
}

bool TdmBatch::TransSingleBatch() {
  std::string reason;
  UnitEnd end = RunUnit(&TdmBatch::DoSingleBatch, &reason);
  ReportEnd(end, reason, true);
  return end != UnitEnd::Failed;
}

std::string TdmBatch::AddAuditColumns(const std::string& sql) {
  const std::string& company = AuditValue(FAuditCompany, FCompanyID);
  const std::string& user = AuditValue(FAuditUser, FUserID);
  const std::string stamp = GetServerTimestamp();

  // A job that sets the same UPDATE for every row (a fresh stamp each time)
  // splits it once; only the stamp is put in anew.
  const AuditedUpdate& m = FAuditedUpdate;
  if (!(m.valid && m.dbType == FDBType && m.sql == sql && m.company == company && m.user == user) &&
      !SplitAuditedUpdate(sql, company, user))
    return AuditedInsert(Trim(sql), stamp);
  std::string out;
  out.reserve(m.before.size() + m.after.size() + stamp.size() + 4);
  out.append(m.before);
  AppendQuotedStr(out, AuditValue(FAuditDate, stamp));
  out.append(m.after);
  return out;
}

bool TdmBatch::SplitAuditedUpdate(const std::string& sql, const std::string& company, const std::string& user) {
  std::string t = Trim(sql);
  std::string word = UpperCase(t.substr(0, t.find(' ')));
  if (word.find("UPDATE") == std::string::npos) return false;
  std::string head;
  SplitHead(t, " SET ", head);  // t keeps the assignments
  std::string table = Trim(GetField(head, " ", 2));
  AuditedUpdate& m = FAuditedUpdate;
  m = AuditedUpdate{};
  m.before.append(head).append(" SET COMPANY=");
  AppendQuotedStr(m.before, company);
  m.before.append(", MODIFIER=");
  AppendQuotedStr(m.before, user);
  m.before.append(", MODI_DATE=");
  m.after.append(", ").append(ProductFlag(ProductFor(FDBType), table)).append(t);
  m.sql = sql;
  m.company = company;
  m.user = user;
  m.dbType = FDBType;
  m.valid = true;
  return true;
}

// The INSERT form: the audit columns after the column list, their values
// after the value list or before the FROM of an INSERT ... SELECT.
std::string TdmBatch::AuditedInsert(std::string t, const std::string& stamp) {
  std::string company = QuotedStr(AuditValue(FAuditCompany, FCompanyID));
  std::string user = QuotedStr(AuditValue(FAuditUser, FUserID));
  std::string date = QuotedStr(AuditValue(FAuditDate, stamp));

  std::string group = QuotedStr(AuditValue(FAuditGroup, FUserGroup));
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

namespace {

// How long one reading of the server's clock serves. Within it the server's
// time is the reading plus the time elapsed here: a job that stamps every
// row asks the server once a second instead of once a row (a round trip
// each on a server), and a clock set anew on the server shows within it.
constexpr int64_t kServerClockReuseMicros = 1000000;
constexpr double kMicrosPerDay = 86400.0 * 1000000.0;

}  // namespace

std::string TdmBatch::GetServerTimestamp() {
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
  FToday = FormatTimestamp(stamp);
  return FToday;
}

}  // namespace helmsor
