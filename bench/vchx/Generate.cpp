/*
 * Produces the rows of a benchmark company and of the main database, and hands them to a RowSink
 * one table at a time: Begin, its rows, End. No voucher is kept in memory; every table loop calls
 * Voucher again with the same index. The keys in the journal, voucher, line and notes tables agree
 * because that call must give the same answer each time.
 */
#include "Generate.h"

#include <cstdio>

namespace vchx {

namespace {

std::vector<std::string> WithAudit(std::vector<std::string> columns) {
  for (const char* c : {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "FLAG"}) columns.push_back(c);
  return columns;
}

// Appends the values for the columns WithAudit adds, in the same order. The sinks match values to
// columns by position, so the two lists must change together.
std::vector<std::string> Audited(const ShapeOptions& o, std::vector<std::string> values) {
  for (const std::string& v : {o.company, o.user, o.group, std::string(kCreated), std::string("1")})
    values.push_back(v);
  return values;
}

// Pads to four digits, 7 becoming "0007"; above 9999 the text grows longer.
std::string Line(int n) {
  char buf[16];
  snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}

void Masters(RowSink& sink, const ShapeOptions& o) {
  sink.Begin("CMSMA", WithAudit({"MA001", "MA002", "MA060"}));
  sink.Row(Audited(o, {o.company, "Benchmark Trading Co.", "N"}));
  sink.End();
  sink.Begin("ADMMF", WithAudit({"MF001", "MF002", "MF004"}));
  sink.Row(Audited(o, {o.user, "Benchmark Operator", o.group}));
  sink.End();
  // Option '1': the cancellation is not limited to the current period.
  sink.Begin("ACTMC", WithAudit({"MC001", "MC014"}));
  sink.Row(Audited(o, {"01", "1"}));
  sink.End();
  sink.Begin("ACTMH", WithAudit({"MH001", "MH002", "MH003"}));
  // Dropping the first two digits leaves the month: 5 gives "0005", then "05", and the start date
  // "20240501".
  for (int m = 1; m <= 12; ++m) sink.Row(Audited(o, {"2024", Line(m).substr(2), "2024" + Line(m).substr(2) + "01"}));
  sink.End();
}

}  // namespace

void GenerateCompany(RowSink& sink, const ShapeOptions& o) {
  Masters(sink, o);
  const int64_t n = VoucherCount(o);

  sink.Begin("AJSTA", WithAudit({"TA001", "TA002", "TA004", "TA005", "TA006", "TA014", "TA015"}));
  for (int64_t i = 0; i < n; ++i) {
    VoucherKeys k = Voucher(o, i);
    sink.Row(Audited(o, {k.journalType, k.journalNo, k.voucherType, k.voucherNo, "20240510", "Y", k.source->type}));
  }
  sink.End();

  sink.Begin("ACTTA", WithAudit({"TA001", "TA002", "TA010"}));
  for (int64_t i = 0; i < n; ++i) {
    VoucherKeys k = Voucher(o, i);
    sink.Row(Audited(o, {k.voucherType, k.voucherNo, k.open ? "N" : "V"}));
  }
  sink.End();

  sink.Begin("ACTTB", WithAudit({"TB001", "TB002", "TB003"}));
  for (int64_t i = 0; i < n; ++i) {
    VoucherKeys k = Voucher(o, i);
    for (int l = 1; l <= o.linesPerVoucher; ++l) sink.Row(Audited(o, {k.voucherType, k.voucherNo, Line(l)}));
  }
  sink.End();

  // Each notes table once, with the documents of every source type it serves.
  std::vector<std::string> done;
  // Source types can share a table. The first one met writes the documents of them all, since the
  // filter below compares tables and not types; later ones are skipped, or the same rows would be
  // inserted twice. Its key and reference columns are used for every row, so types sharing a table
  // must agree on them.
  for (int s = 0; s < SourceCount(); ++s) {
    const Source& src = SourceAt(s);
    bool seen = false;
    for (const std::string& t : done) seen = seen || t == src.table;
    if (seen) continue;
    done.push_back(src.table);
    std::vector<std::string> cols = {src.key1};
    // A table with a single key has a null key2. The column here and the value below are left out
    // on the same condition, which keeps both lists the same length.
    if (src.key2) cols.push_back(src.key2);
    cols.push_back(src.ref1);
    cols.push_back(src.ref2);
    sink.Begin(src.table, WithAudit(cols));
    for (int64_t i = 0; i < n; ++i) {
      VoucherKeys k = Voucher(o, i);
      if (std::string(k.source->table) != src.table) continue;
      std::vector<std::string> values = {k.noteKey1};
      if (src.key2) values.push_back(k.noteKey2);
      values.push_back(k.voucherType);
      values.push_back(k.voucherNo);
      sink.Row(Audited(o, values));
    }
    sink.End();
  }
}

// These rows carry no audit columns. Year 2024 and period 05 fit the journal date 20240510 that
// GenerateCompany writes.
void GenerateMain(RowSink& sink, const ShapeOptions& o) {
  sink.Begin("TOLVAN_SYSINFO", {"COMPANY", "NAME", "VALUE"});
  sink.Row({o.company, "sys019", "2024"});
  sink.Row({o.company, "sys015", "05"});
  sink.End();
}

}  // namespace vchx
