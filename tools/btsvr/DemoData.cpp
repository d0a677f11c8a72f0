/*
 * Builds the SQL scripts that fill the demo's company and main databases; it only returns text and
 * runs nothing. Each generated voucher consists of a journal header, a voucher with its lines and
 * a notes document, tied together by the same voucher type and number. After them come a few rows
 * that a cancellation must pass over. Each script is wrapped in a single transaction.
 */
#include "DemoData.h"

#include <cstdarg>
#include <cstdio>

namespace btsvr {

namespace {

// One source type of the notes module and the document that carries the
// voucher reference.
struct Source {
  const char* type;      // AJSTA.TA015
  const char* journal;   // AJSTA.TA001
  const char* table;     // notes table
  // A comma in here means a key of two columns; NotesDocument picks the shape of the key values by
  // it.
  const char* keyCols;   // its key columns
  const char* refCols;   // its voucher reference columns
  const char* docType;   // first key value (or note-number prefix)
};

// The first row must stay the NR one: DemoCompanySql uses index 0 for the document of its void NR
// header. A new type added here also has to go into the source list of the header count in
// Demo.cpp.
const Source kSources[] = {
    {"NR", "NR01", "NOTTD", "TD001", "TD006, TD007", "NR"},
    {"NP", "NP01", "NOTTB", "TB001", "TB006, TB007", "NP"},
    {"81", "BK81", "NOTTF", "TF001, TF002", "TF008, TF009", "B81"},
    {"82", "BK82", "NOTTF", "TF001, TF002", "TF008, TF009", "B82"},
    {"84", "FD84", "NOTTL", "TL001, TL002", "TL016, TL017", "F84"},
    {"85", "FD85", "NOTTL", "TL001, TL002", "TL016, TL017", "F85"},
    {"86", "FD86", "NOTTL", "TL001, TL002", "TL016, TL017", "F86"},
    {"87", "FD87", "NOTTL", "TL001, TL002", "TL016, TL017", "F87"},
    {"88", "BK88", "NOTTF", "TF001, TF002", "TF008, TF009", "B88"},
};

// The five columns must match the five values of AuditValues in number and order, since every
// INSERT here joins the two.
const char kAudit[] = "COMPANY, CREATOR, USR_GROUP, CREATE_DATE, FLAG";

// Declared apart from its definition because GCC does not accept the attribute on a definition in
// this place. It lets the compiler check the arguments against the format.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* format, ...) {
  // Text beyond 1023 characters is cut off without notice, so keep each call to one short
  // statement and append the results, as Voucher does. Nothing is escaped either: an apostrophe in
  // an argument would end the SQL literal.
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

std::string AuditValues(const char* created) { return Fmt("'DEMO', 'DS', 'FIN', '%s', 1", created); }

// A journal header, optionally its voucher with two lines.
std::string Journal(const char* journalType, const std::string& number, const char* sourceType,
                    const char* voucherType, const std::string& voucherNo, const char* generated,
                    const char* date, const char* created) {
  // The values do not follow the parameter order: generated goes to TA014 before sourceType to
  // TA015. Both are plain character pointers, so swapping them still compiles.
  return Fmt("INSERT INTO AJSTA (TA001, TA002, TA004, TA005, TA006, TA014, TA015, %s) "
             "VALUES ('%s', '%s', '%s', '%s', '%s', '%s', '%s', %s);\n",
             kAudit, journalType, number.c_str(), voucherType, voucherNo.c_str(), date, generated, sourceType,
             AuditValues(created).c_str());
}

std::string Voucher(const char* type, const std::string& number, const char* status, const char* created) {
  std::string sql = Fmt("INSERT INTO ACTTA (TA001, TA002, TA010, %s) VALUES ('%s', '%s', '%s', %s);\n", kAudit,
                        type, number.c_str(), status, AuditValues(created).c_str());
  // Both lines repeat the header's type and number, which is what ties them to it.
  for (const char* line : {"0001", "0002"})
    sql += Fmt("INSERT INTO ACTTB (TB001, TB002, TB003, %s) VALUES ('%s', '%s', '%s', %s);\n", kAudit, type,
               number.c_str(), line, AuditValues(created).c_str());
  return sql;
}

std::string NotesDocument(const Source& s, int n, const char* voucherType, const std::string& voucherNo,
                          const char* created) {
  bool twoKeys = std::string(s.keyCols).find(',') != std::string::npos;
  // Number 3 of type 81 gives the two values 'B81', '240500003', while number 1 of type NR gives
  // the single value 'NR240500001'.
  std::string key = twoKeys ? Fmt("'%s', '2405%05d'", s.docType, n) : Fmt("'%s2405%05d'", s.docType, n);
  return Fmt("INSERT INTO %s (%s, %s, %s) VALUES (%s, '%s', '%s', %s);\n", s.table, s.keyCols, s.refCols, kAudit,
             key.c_str(), voucherType, voucherNo.c_str(), AuditValues(created).c_str());
}

}  // namespace

std::string DemoCompanySql(int vouchers) {
  const char* created = "20240510093000123";
  std::string sql = "BEGIN;\n";
  sql += Fmt("INSERT INTO CMSMA (MA001, MA002, MA060, %s) VALUES ('DEMO', 'Demo Trading Co.', 'N', %s);\n", kAudit,
             AuditValues(created).c_str());
  sql += Fmt("INSERT INTO ADMMF (MF001, MF002, MF004, %s) VALUES ('DS', 'Demo Supervisor', 'FIN', %s);\n", kAudit,
             AuditValues(created).c_str());
  // Option '1': no limit to the current period.
  sql += Fmt("INSERT INTO ACTMC (MC001, MC014, %s) VALUES ('01', '1', %s);\n", kAudit, AuditValues(created).c_str());
  // One row per month of 2024; month 3 gives '03' and '20240301'.
  for (int m = 1; m <= 12; ++m)
    sql += Fmt("INSERT INTO ACTMH (MH001, MH002, MH003, %s) VALUES ('2024', '%02d', '2024%02d01', %s);\n", kAudit, m,
               m, AuditValues(created).c_str());

  // Generated vouchers, the source types in turn.
  for (int i = 1; i <= vouchers; ++i) {
    // Voucher 1 is NR, voucher 9 is 88 and voucher 10 is NR again, so the default of 18 gives two
    // of each type.
    const Source& s = kSources[(i - 1) % (sizeof kSources / sizeof kSources[0])];
    std::string number = Fmt("202405%05d", i);
    // The day wraps after 28: voucher 28 gets 20240528 and voucher 29 gets 20240501.
    std::string date = Fmt("202405%02d", 1 + (i - 1) % 28);
    // Header, voucher and document must all get V100 and the same number, or the joins no longer
    // find them.
    sql += Journal(s.journal, number, s.type, "V100", number, "Y", date.c_str(), created);
    sql += Voucher("V100", number, "N", created);
    sql += NotesDocument(s, i, "V100", number, created);
  }

  // Rows the cancellation leaves alone. Their numbers (202406...) and notes
  // document (number 0) lie outside every generated one (202405..., 1 up).
  sql += "-- a header that was never journalised\n";
  // TA014 is 'N' and the voucher reference is empty, so this header fails the flag test and has no
  // voucher to join.
  sql += Journal("NR01", "20240690001", "NR", "", "", "N", "20240520", created);
  sql += "-- a header whose voucher is already void\n";
  sql += Journal("NR01", "20240690002", "NR", "V900", "20240690002", "Y", "20240520", created);
  sql += Voucher("V900", "20240690002", "V", created);
  sql += NotesDocument(kSources[0], 0, "V900", "20240690002", created);
  sql += "-- a header whose voucher row is missing\n";
  // No call to Voucher follows, on purpose: the reference leads to a row that does not exist.
  sql += Journal("NP01", "20240690003", "NP", "V900", "20240690003", "Y", "20240520", created);
  sql += "-- an open voucher of a source type outside the notes module\n";
  sql += Journal("XX01", "20240690004", "XX", "V900", "20240690004", "Y", "20240520", created);
  // This voucher stays open, so after all generated ones are cancelled the demo still counts one
  // open voucher.
  sql += Voucher("V900", "20240690004", "N", created);
  sql += "COMMIT;\n";
  return sql;
}

std::string DemoMainSql() {
  std::string sql = "BEGIN;\n";
  sql += "INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES ('B', '100016', 'No statement to run');\n";
  sql += "INSERT INTO MSGCHT (TYPE, ID, MSG) VALUES ('B', '100017', 'No matching rows');\n";
  // The demo company's current year and period.
  sql += "INSERT INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('DEMO', 'sys019', '2024');\n";
  // Year and period agree with the 202405 dates of the generated vouchers; change them together.
  sql += "INSERT INTO TOLVAN_SYSINFO (COMPANY, NAME, VALUE) VALUES ('DEMO', 'sys015', '05');\n";
  sql += "COMMIT;\n";
  return sql;
}

}  // namespace btsvr
