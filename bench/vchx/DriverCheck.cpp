// After every run: every cell of every company table is compared with the
// pristine copy the run started from, and exactly the changes the job must
// make are accepted. For every selected voucher (derived from the shape, not
// from the job's own selection): its journal header has TA005 '' and TA014
// 'N'; the voucher is void (TA010 'V') or gone with its lines; its notes
// document has both reference columns ''; each of these rows carries the
// run's audit stamp (COMPANY, MODIFIER, a 17-digit MODI_DATE inside the run's
// time window, FLAG wrapped up by one). Every other row, column and table is
// as it was, and no row appeared or went missing.
#include <algorithm>
#include <cctype>
#include <map>

#include "Driver.h"
#include "Pg.h"
#include "Sqlite.h"

namespace vchx {

namespace {

// What the check needs of a connection that sees both the run's tables and
// the pristine ones.
class CheckConn {
 public:
  virtual ~CheckConn() = default;
  virtual void Exec(const std::string& sql) = 0;
  virtual std::vector<std::vector<std::string>> Rows(const std::string& sql) = 0;
  // Names of the base tables, upper case, sorted: the run's or the pristine's.
  virtual std::vector<std::string> Tables(bool pristine) = 0;
  // (name, declared type) of a pristine table's columns, in order.
  virtual std::vector<std::pair<std::string, std::string>> Columns(const std::string& table) = 0;
  virtual std::string RunTable(const std::string& table) = 0;       // qualified name
  virtual std::string PristineTable(const std::string& table) = 0;  // qualified name
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return s;
}

// How a table's rows of a selected voucher change: how a pristine row P is
// matched with the selection S, whether it goes (delete mode) and the new
// values of its own columns (the audit columns come on top).
struct Rule {
  std::string join;
  bool dropped = false;
  bool audited = false;
  std::map<std::string, std::string> values;
};

bool RuleFor(const std::string& table, bool voidMode, Rule* r) {
  if (table == "AJSTA") {
    *r = {"S.jt=P.TA001 AND S.jn=P.TA002", false, true, {{"TA005", "''"}, {"TA014", "'N'"}}};
    return true;
  }
  if (table == "ACTTA") {
    *r = {"S.vt=P.TA001 AND S.vn=P.TA002", !voidMode, voidMode, {{"TA010", "'V'"}}};
    return true;
  }
  if (table == "ACTTB") {
    if (voidMode) return false;  // the lines of a void voucher stay as they are
    *r = {"S.vt=P.TB001 AND S.vn=P.TB002", true, false, {}};
    return true;
  }
  for (int i = 0; i < SourceCount(); ++i) {
    const Source& s = SourceAt(i);
    if (table != s.table) continue;
    std::string join = "S.tab='" + table + "' AND S.k1=P." + s.key1;
    if (s.key2) join += std::string(" AND S.k2=P.") + s.key2;
    *r = {join, false, true, {{s.ref1, "''"}, {s.ref2, "''"}}};
    return true;
  }
  return false;
}

// The selected vouchers' keys as the temporary table selv.
void LoadSelection(CheckConn& db, const Cancelled& c) {
  db.Exec("CREATE TEMP TABLE selv (jt VARCHAR(40), jn VARCHAR(40), vt VARCHAR(40), vn VARCHAR(40), "
          "tab VARCHAR(40), k1 VARCHAR(40), k2 VARCHAR(40))");
  std::string insert;
  int inInsert = 0;
  auto flush = [&] {
    if (inInsert) db.Exec(insert);
    insert.clear();
    inInsert = 0;
  };
  for (int64_t i = 0; i < VoucherCount(c.shape); ++i) {
    VoucherKeys k = Voucher(c.shape, i);
    if (!k.open || !SourceSelected(*k.source, c.sourceType)) continue;
    insert += inInsert ? ", (" : "INSERT INTO selv VALUES (";
    for (const std::string* v : {&k.journalType, &k.journalNo, &k.voucherType, &k.voucherNo})
      insert += "'" + *v + "', ";
    insert += std::string("'") + k.source->table + "', '" + k.noteKey1 + "', '" + k.noteKey2 + "')";
    if (++inInsert == 500) flush();
  }
  flush();
  db.Exec("CREATE INDEX selv_j ON selv (jt, jn)");
  db.Exec("CREATE INDEX selv_v ON selv (vt, vn)");
  db.Exec("CREATE INDEX selv_n ON selv (tab, k1, k2)");
}

std::string Describe(const std::vector<std::pair<std::string, std::string>>& cols,
                     const std::vector<std::string>& row) {
  std::string out;
  for (size_t i = 0; i < cols.size() && i < row.size(); ++i) out += (i ? ", " : "") + cols[i].first + "=" + row[i];
  return out;
}

void CompareTable(CheckConn& db, const std::string& table, const Cancelled& c) {
  const auto cols = db.Columns(table);
  Rule rule;
  const bool changes = RuleFor(table, c.voidMode, &rule);
  const std::string lo = c.stampFrom.empty() ? "00000000000000000" : c.stampFrom;
  const std::string hi = c.stampTo.empty() ? "99999999999999999" : c.stampTo;
  std::string actual, expected;
  for (const auto& [name, type] : cols) {
    const std::string n = Upper(name);
    std::string a = name, e = "P." + name;
    if (n == "MODI_DATE")
      a = "CASE WHEN LENGTH(" + name + ")=17 AND " + name + " BETWEEN '" + lo + "' AND '" + hi + "' THEN '~' ELSE " +
          name + " END";
    std::string value;
    if (changes && rule.values.count(n)) value = rule.values.at(n);
    if (changes && rule.audited) {
      if (n == "COMPANY") value = "'" + c.shape.company + "'";
      if (n == "MODIFIER") value = "'" + c.shape.user + "'";
      if (n == "MODI_DATE") value = "'~'";
      if (n == "FLAG") value = "CAST(P.FLAG AS INTEGER)%999+1";
    }
    if (!value.empty()) e = "CASE WHEN S.vt IS NOT NULL THEN CAST(" + value + " AS " + type + ") ELSE P." + name + " END";
    actual += (actual.empty() ? "" : ", ") + a;
    expected += (expected.empty() ? "" : ", ") + e;
  }
  actual = "SELECT " + actual + " FROM " + db.RunTable(table);
  expected = "SELECT " + expected + " FROM " + db.PristineTable(table) + " P";
  if (changes) {
    expected += " LEFT JOIN selv S ON " + rule.join;
    if (rule.dropped) expected += " WHERE S.vt IS NULL";
  }
  auto extra = db.Rows("SELECT * FROM (" + actual + " EXCEPT " + expected + ") X LIMIT 1");
  if (!extra.empty())
    throw BenchError("check failed: " + table + ": the run left a row no correct run leaves (" +
                     Describe(cols, extra[0]) + "; '~' is a time stamp inside the run's window)");
  auto missing = db.Rows("SELECT * FROM (" + expected + " EXCEPT " + actual + ") X LIMIT 1");
  if (!missing.empty())
    throw BenchError("check failed: " + table + ": a row a correct run leaves is missing (" +
                     Describe(cols, missing[0]) + ")");
  // Rows are unique by key in the pristine copy; equal sets and equal counts
  // leave no room for a duplicate.
  auto counts = db.Rows("SELECT (SELECT COUNT(*) FROM (" + actual + ") A), (SELECT COUNT(*) FROM (" + expected +
                        ") E)");
  if (counts.empty() || counts[0][0] != counts[0][1])
    throw BenchError("check failed: " + table + ": " + (counts.empty() ? "?" : counts[0][0]) + " rows, expected " +
                     (counts.empty() ? "?" : counts[0][1]));
}

void CompareAll(CheckConn& db, const Cancelled& c) {
  const auto tables = db.Tables(true), runTables = db.Tables(false);
  if (tables != runTables) {
    std::string a, b;
    for (const auto& t : runTables) a += " " + t;
    for (const auto& t : tables) b += " " + t;
    throw BenchError("check failed: the run's tables (" + a + " ) are not the pristine copy's (" + b + " )");
  }
  LoadSelection(db, c);
  for (const std::string& t : tables) CompareTable(db, t, c);
}

class SqliteCheck : public CheckConn {
 public:
  SqliteCheck(const std::string& run, const std::string& pristine) : db_(run) {
    Stmt attach(db_, "ATTACH DATABASE ?1 AS pristine");
    attach.Bind(1, pristine).Run();
  }
  void Exec(const std::string& sql) override { db_.Exec(sql); }
  std::vector<std::vector<std::string>> Rows(const std::string& sql) override {
    Stmt st(db_, sql);
    std::vector<std::vector<std::string>> rows;
    while (st.Step()) {
      rows.emplace_back();
      for (int i = 0; i < sqlite3_column_count(st.handle()); ++i) rows.back().push_back(st.Text(i));
    }
    return rows;
  }
  std::vector<std::string> Tables(bool pristine) override {
    std::vector<std::string> out;
    for (auto& r : Rows(std::string("SELECT UPPER(name) FROM ") + (pristine ? "pristine" : "main") +
                        ".sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY 1"))
      out.push_back(r[0]);
    return out;
  }
  std::vector<std::pair<std::string, std::string>> Columns(const std::string& table) override {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& r : Rows("SELECT name, type FROM pragma_table_info('" + table + "', 'pristine') ORDER BY cid"))
      out.emplace_back(r[0], r[1]);
    return out;
  }
  std::string RunTable(const std::string& table) override { return "main." + table; }
  std::string PristineTable(const std::string& table) override { return "pristine." + table; }

 private:
  Db db_;
};

class PgCheck : public CheckConn {
 public:
  PgCheck(const std::string& conninfo, std::string schema, std::string pristine)
      : conn_(conninfo), schema_(std::move(schema)), pristine_(std::move(pristine)) {}
  void Exec(const std::string& sql) override { conn_.Exec(sql); }
  std::vector<std::vector<std::string>> Rows(const std::string& sql) override {
    PgResult r = conn_.Exec(sql);
    std::vector<std::vector<std::string>> rows(PQntuples(r.get()));
    for (int i = 0; i < PQntuples(r.get()); ++i)
      for (int j = 0; j < PQnfields(r.get()); ++j) rows[i].push_back(PQgetvalue(r.get(), i, j));
    return rows;
  }
  std::vector<std::string> Tables(bool pristine) override {
    std::vector<std::string> out;
    for (auto& r : Rows("SELECT UPPER(table_name) FROM information_schema.tables WHERE table_type='BASE TABLE' AND "
                        "table_schema=LOWER('" + (pristine ? pristine_ : schema_) + "') ORDER BY 1"))
      out.push_back(r[0]);
    return out;
  }
  std::vector<std::pair<std::string, std::string>> Columns(const std::string& table) override {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& r : Rows("SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid='" +
                        pristine_ + "." + table + "'::regclass AND attnum>0 AND NOT attisdropped ORDER BY attnum"))
      out.emplace_back(r[0], r[1]);
    return out;
  }
  std::string RunTable(const std::string& table) override { return schema_ + "." + table; }
  std::string PristineTable(const std::string& table) override { return pristine_ + "." + table; }

 private:
  PgConn conn_;
  std::string schema_, pristine_;
};

}  // namespace

void CheckSqliteCancelled(const std::string& companyDb, const std::string& pristineDb, const Cancelled& c) {
  SqliteCheck db(companyDb, pristineDb);
  CompareAll(db, c);
}

void CheckPgCancelled(const std::string& conninfo, const std::string& schema, const std::string& pristineSchema,
                      const Cancelled& c) {
  PgCheck db(conninfo, schema, pristineSchema);
  CompareAll(db, c);
}

}  // namespace vchx
