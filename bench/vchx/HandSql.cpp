/*
 * Builds the SQL of the cancellation in two forms: single statements with two placeholders, run
 * voucher by voucher, and one script that handles the whole selection at once. Both are put
 * together from Selection, Update and kTables, so a change there reaches both forms. The prefix q
 * goes before each permanent table's name and is either empty or a schema with its dot.
 */
#include "HandSql.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "Hand.h"

#include "Shape.h"

namespace vchx {

namespace {

// Each source table with the two columns that hold the voucher's key. The row order is the index
// UnlinkIndex returns, the order of HandSql::unlink and that of the type lists in SetBasedSql;
// keep them in step.
const char* kTables[4][3] = {
    {"NOTTD", "TD006", "TD007"}, {"NOTTB", "TB006", "TB007"}, {"NOTTF", "TF008", "TF009"}, {"NOTTL", "TL016", "TL017"}};

// The audited UPDATE form: company, modifier, date, the wrapping FLAG, then
// the statement's own assignments.
std::string Update(const std::string& q, const std::string& table, const std::string& assignments,
                   const std::string& where, const Audit& a) {
  // FLAG goes from 998 to 999 and from 999 back to 1, since 999%999+1 is 1.
  return "UPDATE " + q + table + " SET COMPANY='" + a.company + "', MODIFIER='" + a.user + "', MODI_DATE='" + a.stamp +
         "',  FLAG=(CAST(" + q + table + ".FLAG AS INTEGER))%999+1, " + assignments + " WHERE " + where;
}

std::string Where(const std::string& c1, const std::string& c2, bool dollar) {
  return c1 + (dollar ? "=$1 AND " : "=?1 AND ") + c2 + (dollar ? "=$2" : "=?2");
}

// The condition on C.TA010 also drops headers without a voucher, whose joined columns are NULL, so
// the LEFT JOIN selects like an inner one.
std::string Selection(const std::string& q, int sourceType) {
  return "SELECT J.* FROM " + q + "AJSTA J LEFT JOIN " + q +
         "ACTTA C ON J.TA004=C.TA001 AND J.TA005=C.TA002 WHERE J.TA014='Y' AND C.TA010='N'" + SourceFilter(sourceType) +
         " ORDER BY J.TA001, J.TA002";
}

}  // namespace

int UnlinkIndex(const std::string& table) {
  for (int i = 0; i < 4; ++i)
    if (table == kTables[i][0]) return i;
  throw std::runtime_error("no unlink statement for " + table);
}

HandSql MakeHandSql(const std::string& q, bool dollar, const Audit& a, int sourceType) {
  HandSql s;
  s.selection = Selection(q, sourceType);
  s.headerGenerated = "SELECT TA014 FROM " + q + "AJSTA WHERE " + Where("TA001", "TA002", dollar) + " AND TA014='Y'";
  s.voidVoucher = Update(q, "ACTTA", "TA010='V'", Where("TA001", "TA002", dollar), a);
  s.deleteVoucher = "DELETE FROM " + q + "ACTTA WHERE " + Where("TA001", "TA002", dollar);
  s.deleteLines = "DELETE FROM " + q + "ACTTB WHERE " + Where("TB001", "TB002", dollar);
  s.resetHeader = Update(q, "AJSTA", "TA005='', TA014='N'", Where("TA001", "TA002", dollar), a);
  // The placeholders match the same two columns that the statement empties; WHERE sees the values
  // from before the update.
  for (int i = 0; i < 4; ++i)
    s.unlink[i] = Update(q, kTables[i][0], std::string(kTables[i][1]) + "='', " + kTables[i][2] + "=''",
                         Where(kTables[i][1], kTables[i][2], dollar), a);
  return s;
}

std::string SetBasedSql(const std::string& q, bool voidMode, const Audit& a, bool postgres, int sourceType) {
  // The selection is saved first because the statements below change TA010, TA014 and TA005, which
  // it reads; run again between them it would miss the vouchers already handled.
  std::string sel = "CREATE TEMP TABLE sel AS SELECT J.TA001, J.TA002, J.TA004, J.TA005, J.TA015 FROM (" +
                    Selection(q, sourceType) + ") J;\n";
  std::string sql = sel;
  // PostgreSQL does not gather statistics for temporary tables by itself, and the planner needs
  // them for the IN lookups.
  if (postgres) sql += "ANALYZE sel;\n";
  const std::string vouchers = "(SELECT TA004, TA005 FROM sel)";
  if (voidMode) {
    sql += Update(q, "ACTTA", "TA010='V'", "(TA001, TA002) IN " + vouchers, a) + ";\n";
  } else {
    sql += "DELETE FROM " + q + "ACTTA WHERE (TA001, TA002) IN " + vouchers + ";\n";
    sql += "DELETE FROM " + q + "ACTTB WHERE (TB001, TB002) IN " + vouchers + ";\n";
  }
  sql += Update(q, "AJSTA", "TA005='', TA014='N'", "(TA001, TA002) IN (SELECT TA001, TA002 FROM sel)", a) + ";\n";
  // In the order of kTables: a header of type '82' falls under index 2 and so unlinks in NOTTF.
  const char* types[4] = {"'NR'", "'NP'", "'81','82','88'", "'84','85','86','87'"};
  for (int i = 0; i < 4; ++i)
    sql += Update(q, kTables[i][0], std::string(kTables[i][1]) + "='', " + kTables[i][2] + "=''",
                  std::string("(") + kTables[i][1] + ", " + kTables[i][2] +
                      ") IN (SELECT TA004, TA005 FROM sel WHERE TA015 IN (" + types[i] + "))",
                  a) +
           ";\n";
  return sql + "DROP TABLE sel;\n";
}

std::string AuditStamp(double offsetSeconds) {
  auto now = std::chrono::system_clock::now() +
             std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(offsetSeconds));
  time_t t = std::chrono::system_clock::to_time_t(now);
  // Taken from the same instant as the seconds, so the two parts belong together. Zero padding
  // makes 7 ms "007" and the stamp 17 digits long, so stamps compare as texts in the order of
  // their local times.
  int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  struct tm tm {};
  localtime_r(&t, &tm);
  char buf[64];
  snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
           tm.tm_min, tm.tm_sec, ms);
  return buf;
}

}  // namespace vchx
