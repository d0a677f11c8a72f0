// After every run: the work is done. Every selected voucher is void (or gone
// with its lines), its journal header reset and stamped, its notes document
// unlinked; the void vouchers that were not selected are untouched. Every row
// the run changed carries the run's audit stamp (modifier, a 17-character
// time, FLAG 2), and no other row was changed (the generated rows have no
// modifier, no time and FLAG 1).
#include "Driver.h"
#include "Pg.h"
#include "Sqlite.h"

namespace vchx {

// Works out the wanted counts from the shape and source type alone, then runs one counting
// statement per entry and throws at the first difference. q goes straight before each table name,
// so it is either empty or ends in its dot.
void CheckCancelled(const Cancelled& c, const std::string& q, int64_t (*count)(void* ctx, const std::string& sql),
                    void* ctx) {
  const ShapeOptions& o = c.shape;
  const bool voidMode = c.voidMode;
  const int64_t open = o.open, total = VoucherCount(o), lines = o.linesPerVoucher;
  // kept holds the void vouchers too, not just open ones passed over. With 1000 open, 100 void and
  // 400 selected, total is 1100 and kept is 700.
  const int64_t selected = SelectedCount(o, c.sourceType), kept = total - selected;
  struct Expect {
    std::string what, sql;
    int64_t want;
  };
  // With those numbers, void mode wants 1100 headers of which 100 + 400 = 500 are void; delete
  // mode wants 700 headers of which 100 are void.
  std::vector<Expect> expect = {
      {"journal headers with an open voucher",
       "SELECT COUNT(*) FROM " + q + "AJSTA J JOIN " + q +
           "ACTTA C ON J.TA004=C.TA001 AND J.TA005=C.TA002 WHERE J.TA014='Y' AND C.TA010='N'",
       open - selected},
      {"journal headers still generated", "SELECT COUNT(*) FROM " + q + "AJSTA WHERE TA014='Y'", kept},
      {"journal headers reset and stamped",
       "SELECT COUNT(*) FROM " + q + "AJSTA WHERE TA014='N' AND TA005='' AND MODIFIER='" + o.user + "' AND FLAG=2",
       selected},
      {"notes documents still linked",
       "SELECT (SELECT COUNT(*) FROM " + q + "NOTTD WHERE TD007<>'') + (SELECT COUNT(*) FROM " + q +
           "NOTTB WHERE TB007<>'') + (SELECT COUNT(*) FROM " + q + "NOTTF WHERE TF009<>'') + (SELECT COUNT(*) FROM " +
           q + "NOTTL WHERE TL017<>'')",
       kept},
      {"voucher headers", "SELECT COUNT(*) FROM " + q + "ACTTA", voidMode ? total : kept},
      {"void voucher headers", "SELECT COUNT(*) FROM " + q + "ACTTA WHERE TA010='V'",
       total - open + (voidMode ? selected : 0)},
      {"voucher lines", "SELECT COUNT(*) FROM " + q + "ACTTB", (voidMode ? total : kept) * lines},
  };
  // A stamped row has FLAG 2 and so also meets the changed condition below. When both counts equal
  // the same number, the changed rows are exactly the stamped ones.
  const std::string stamped = " WHERE MODIFIER='" + o.user + "' AND LENGTH(MODI_DATE)=17 AND FLAG=2";
  // The terms are joined by OR, so a further AND put after this text would bind to the last term
  // only.
  const std::string changed = " WHERE MODIFIER<>'' OR MODI_DATE<>'' OR FLAG<>1";
  // Adds up four subqueries in one statement, because count takes a single statement; the leading
  // 0 lets each table add its own plus sign.
  auto sumOverNotes = [&](const std::string& where) {
    std::string sql = "SELECT 0";
    for (const char* t : {"NOTTD", "NOTTB", "NOTTF", "NOTTL"})
      sql += " + (SELECT COUNT(*) FROM " + q + t + where + ")";
    return sql;
  };
  // Delete mode leaves no voucher row to carry a stamp, so both header counts must then be 0.
  const int64_t voided = voidMode ? selected : 0;
  expect.insert(expect.end(), {
      {"journal headers with the run's stamp", "SELECT COUNT(*) FROM " + q + "AJSTA" + stamped, selected},
      {"journal headers changed", "SELECT COUNT(*) FROM " + q + "AJSTA" + changed, selected},
      {"voided vouchers with the run's stamp", "SELECT COUNT(*) FROM " + q + "ACTTA" + stamped + " AND TA010='V'", voided},
      {"voucher headers changed", "SELECT COUNT(*) FROM " + q + "ACTTA" + changed, voided},
      {"voucher lines changed", "SELECT COUNT(*) FROM " + q + "ACTTB" + changed, 0},
      {"notes documents with the run's stamp", sumOverNotes(stamped), selected},
      {"notes documents changed", sumOverNotes(changed), selected},
  });
  for (const Expect& e : expect) {
    int64_t got = count(ctx, e.sql);
    if (got != e.want)
      throw BenchError("check failed: " + e.what + ": " + std::to_string(got) + ", expected " + std::to_string(e.want));
  }
}

// The lambda captures nothing, so it converts to the plain function pointer; the database reaches
// it through ctx.
void CheckSqliteCancelled(const std::string& companyDb, const Cancelled& c) {
  Db db(companyDb, SQLITE_OPEN_READONLY);
  CheckCancelled(c, "", [](void* ctx, const std::string& sql) { return static_cast<Db*>(ctx)->Count(sql); },
                 &db);
}

// Here the company is a schema, so its name and a dot qualify each table.
void CheckPgCancelled(const PgServer& pg, const std::string& schema, const Cancelled& c) {
  PgConn conn(pg.Conninfo());
  CheckCancelled(c, schema + ".",
                 [](void* ctx, const std::string& sql) { return static_cast<PgConn*>(ctx)->Count(sql); }, &conn);
}

}  // namespace vchx
