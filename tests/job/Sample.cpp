/*
 * Turns sample docs into SQL rows, puts them into an installation and tells what those rows should
 * look like after a run. Seed writes the rows and StateOf reads the same rows back into a
 * DocState, while Untouched and Cancelled work out the expected DocState from the Doc alone, so a
 * test can compare the two sides. NotesTableFor is the shared map that ties writing, reading and
 * expecting together: a column changed there changes in all three. Snapshot and LogBody serve
 * checks that look at whole tables or at the run log instead.
 */
#include "Sample.h"

#include <cstdio>
#include <set>
#include <sstream>

#include "support/TestSupport.h"

namespace helmsor::test {

namespace {

// Columns and values are spliced into the same INSERT separately, so this list and the values from
// Audit must keep the same number and order.
const char kAudit[] = "COMPANY, CREATOR, USR_GROUP, CREATE_DATE, FLAG";

// Doubles each quote inside the value, so O'Brien becomes 'O''Brien' and the stored text is
// exactly the one given.
std::string Q(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

std::string Audit(const Doc& d) { return "'DEMO', " + Q(d.creator) + ", 'FIN', " + Q(d.created) + ", 1"; }

// Needs a source with a notes table: for others the column name is empty and the condition is not
// valid SQL, which is why StateOf tests the table first. Type NR01 with number 0001 gives
// TD001='NR010001' for source NR, but two conditions on TF001 and TF002 for source 81.
std::string NotesWhere(const Doc& d) {
  NotesTable t = NotesTableFor(d.source);
  if (t.type.empty()) return t.key + "=" + Q(NotesKey(d));
  return t.type + "=" + Q(d.journalType) + " AND " + t.key + "=" + Q(d.journalNo);
}

std::string One(Installation& inst, const std::string& sql) {
  Rows r = inst.Query(sql);
  return r.empty() || r[0].empty() ? std::string() : r[0][0];
}

}  // namespace

// An empty type column is the signal for the single joined key; callers branch on it when they
// build columns, values and conditions.
NotesTable NotesTableFor(const std::string& s) {
  if (s == "NR") return {"NOTTD", "", "TD001", "TD006", "TD007"};
  if (s == "NP") return {"NOTTB", "", "TB001", "TB006", "TB007"};
  if (s == "81" || s == "82" || s == "88") return {"NOTTF", "TF001", "TF002", "TF008", "TF009"};
  if (s == "84" || s == "85" || s == "86" || s == "87") return {"NOTTL", "TL001", "TL002", "TL016", "TL017"};
  return {};
}

std::string NotesKey(const Doc& d) { return d.journalType + d.journalNo; }

// Collects the statements for all docs in one string and sends them as a single transaction.
void Seed(Installation& inst, const std::vector<Doc>& docs) {
  std::string sql;
  std::set<std::string> vouchers;  // two headers may share one voucher: insert it once
  for (const Doc& d : docs) {
    sql += std::string("INSERT INTO AJSTA (TA001, TA002, TA004, TA005, TA006, TA014, TA015, CREATOR, COMPANY, "
                       "USR_GROUP, CREATE_DATE, FLAG) VALUES (") +
           Q(d.journalType) + ", " + Q(d.journalNo) + ", " + Q(d.voucherType) + ", " + Q(d.VoucherNo()) + ", " +
           Q(d.date) + ", " + Q(d.generated) + ", " + Q(d.source) + ", " + Q(d.creator) + ", 'DEMO', 'FIN', " +
           Q(d.created) + ", 1);\n";
    // The voucherRow test comes first, so a doc without a voucher row does not claim the number
    // and a later doc sharing it can still insert it. When several docs share a voucher, the first
    // one with a row decides its status, creator and creation date.
    if (d.voucherRow && vouchers.insert(d.voucherType + "/" + d.VoucherNo()).second) {
      sql += "INSERT INTO ACTTA (TA001, TA002, TA010, " + std::string(kAudit) + ") VALUES (" + Q(d.voucherType) +
             ", " + Q(d.VoucherNo()) + ", " + Q(d.status) + ", " + Audit(d) + ");\n";
      for (const char* line : {"0001", "0002"})
        sql += "INSERT INTO ACTTB (TB001, TB002, TB003, " + std::string(kAudit) + ") VALUES (" + Q(d.voucherType) +
               ", " + Q(d.VoucherNo()) + ", '" + line + "', " + Audit(d) + ");\n";
    }
    NotesTable t = NotesTableFor(d.source);
    if (d.notesDoc && !t.table.empty()) {
      // One value or two, matching the column list built below, where the type column is left out
      // when it is empty.
      std::string keys = t.type.empty() ? Q(NotesKey(d)) : Q(d.journalType) + ", " + Q(d.journalNo);
      sql += "INSERT INTO " + t.table + " (" + (t.type.empty() ? "" : t.type + ", ") + t.key + ", " + t.refType +
             ", " + t.refNo + ", " + kAudit + ") VALUES (" + keys + ", " + Q(d.voucherType) + ", " +
             Q(d.VoucherNo()) + ", " + Audit(d) + ");\n";
    }
  }
  inst.Exec("BEGIN;\n" + sql + "COMMIT;");
}


// Doc 1 is NR with type JNR and number 24050000001, doc 9 is 88, and doc 10 starts again with NR.
// The other fields keep the defaults of Doc.
std::vector<Doc> SeedMany(Installation& inst, int n) {
  static const char* kTypes[] = {"NR", "NP", "81", "82", "84", "85", "86", "87", "88"};
  std::vector<Doc> docs;
  for (int i = 1; i <= n; ++i) {
    Doc d;
    d.source = kTypes[(i - 1) % 9];
    d.journalType = "J" + d.source;
    char no[16];
    snprintf(no, sizeof no, "2405%07d", i);
    d.journalNo = no;
    docs.push_back(d);
  }
  Seed(inst, docs);
  return docs;
}

// A missing header or voucher row is no error: its fields stay at the DocState defaults, empty
// text and flag 0, which is also what Cancelled expects of a deleted voucher.
DocState StateOf(Installation& inst, const Doc& d) {
  DocState s;
  std::string voucher = "TA001=" + Q(d.voucherType) + " AND TA002=" + Q(d.VoucherNo());
  Rows v = inst.Query("SELECT TA010, FLAG FROM ACTTA WHERE " + voucher);
  if (!v.empty()) {
    s.status = v[0][0];
    s.voucherFlag = std::stoi(v[0][1]);
  }
  // COUNT gives a row even when nothing matches, so One returns "0" here and not the empty string,
  // on which stoi would throw.
  s.lines = std::stoi(One(inst, "SELECT COUNT(*) FROM ACTTB WHERE TB001=" + Q(d.voucherType) +
                                    " AND TB002=" + Q(d.VoucherNo())));
  Rows j = inst.Query("SELECT TA014, TA005, FLAG FROM AJSTA WHERE TA001=" + Q(d.journalType) +
                      " AND TA002=" + Q(d.journalNo));
  if (!j.empty()) {
    s.generated = j[0][0];
    s.voucherNo = j[0][1];
    s.headerFlag = std::stoi(j[0][2]);
  }
  NotesTable t = NotesTableFor(d.source);
  // Stays "-" both for a source without a notes table and for a missing document. A document with
  // both columns blank gives "/" instead.
  s.ref = "-";
  if (!t.table.empty()) {
    Rows n = inst.Query("SELECT " + t.refType + ", " + t.refNo + " FROM " + t.table + " WHERE " + NotesWhere(d));
    if (!n.empty()) s.ref = n[0][0] + "/" + n[0][1];
  }
  return s;
}

std::string Describe(const DocState& s) {
  std::ostringstream o;
  o << "voucher '" << s.status << "' flag " << s.voucherFlag << ", " << s.lines << " lines, header '" << s.generated
    << "' '" << s.voucherNo << "' flag " << s.headerFlag << ", notes " << s.ref;
  return o.str();
}

// Mirrors what Seed writes: two voucher lines and FLAG 1 in the rows that exist.
DocState Untouched(const Doc& d) {
  DocState s;
  s.status = d.voucherRow ? d.status : "";
  s.voucherFlag = d.voucherRow ? 1 : 0;
  s.lines = d.voucherRow ? 2 : 0;
  s.generated = d.generated;
  s.voucherNo = d.VoucherNo();
  s.headerFlag = 1;
  s.ref = d.notesDoc && !NotesTableFor(d.source).table.empty() ? d.voucherType + "/" + d.VoucherNo() : "-";
  return s;
}

// Starts from Untouched so that a doc without notes keeps "-". Voiding keeps the voucher and its
// two lines with status V and flag 2; otherwise both are expected to be gone. The voided form fits
// only docs that had a voucher row.
DocState Cancelled(const Doc& d, bool voided) {
  DocState s = Untouched(d);
  s.status = voided ? "V" : "";
  s.voucherFlag = voided ? 2 : 0;
  s.lines = voided ? 2 : 0;
  s.generated = "N";
  s.voucherNo = "";
  s.headerFlag = 2;
  if (s.ref != "-") s.ref = "/";
  return s;
}

// The fixed table order and the ORDER BY clauses make two snapshots of equal data compare equal.
Rows Snapshot(Installation& inst) {
  Rows all;
  for (const char* sql : {"SELECT * FROM AJSTA ORDER BY TA001, TA002", "SELECT * FROM ACTTA ORDER BY TA001, TA002",
                          "SELECT * FROM ACTTB ORDER BY TB001, TB002, TB003", "SELECT * FROM NOTTB ORDER BY TB001",
                          "SELECT * FROM NOTTD ORDER BY TD001", "SELECT * FROM NOTTF ORDER BY TF001, TF002",
                          "SELECT * FROM NOTTL ORDER BY TL001, TL002"}) {
    Rows r = inst.Query(sql);
    // The query text goes in as a row of its own, so a row that disappears from one table and
    // turns up in the next still makes a difference.
    all.push_back({sql});
    all.insert(all.end(), r.begin(), r.end());
  }
  return all;
}

const char kFailureMarkOpen[] =
    "<SPAN STYLE=\"display:inline;white-space:pre-wrap;overflow-wrap:anywhere;color:#B00000;background:#FFE8E8\">";

bool IsGroupRolledBackLine(const std::string& line) {
  const std::string open = std::string(kFailureMarkOpen) + "The database rolled back the transaction of ";
  const std::string close = "</SPAN>";
  // The length test comes first: it keeps the subtraction from wrapping below zero and the opening
  // and closing marks from overlapping, and it demands some text after the fixed words.
  return line.size() > open.size() + close.size() && line.rfind(open, 0) == 0 &&
         line.compare(line.size() - close.size(), close.size(), close) == 0;
}

std::vector<std::string> LogBody(const std::string& logFile) {
  std::vector<std::string> lines, body;
  std::istringstream in(ReadFile(logFile));
  for (std::string line; std::getline(in, line);) {
    // Without dropping the carriage return, the separator of a CRLF log would never equal the 69
    // signs below.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  const std::string sep(69, '=');
  size_t i = 0;
  while (i < lines.size() && lines[i] != sep) ++i;
  // Steps over the header separator. If there was none, i is already past the end and the body is
  // empty; if only the closing one is missing, the body runs to the end of the log.
  for (++i; i < lines.size() && lines[i] != sep; ++i) body.push_back(lines[i]);
  return body;
}

}  // namespace helmsor::test
