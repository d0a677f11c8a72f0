// After every run: the work is done. Every selected voucher is void (or gone
// with its lines), its journal header reset and stamped, its notes document
// unlinked; the void vouchers that were not selected are untouched.
#include "Driver.h"
#include "Pg.h"
#include "Sqlite.h"

namespace vchx {

void CheckCancelled(const ShapeOptions& o, bool voidMode, const std::string& q,
                    int64_t (*count)(void* ctx, const std::string& sql), void* ctx) {
  const int64_t open = o.open, voids = VoidCount(o), total = VoucherCount(o), lines = o.linesPerVoucher;
  struct Expect {
    std::string what, sql;
    int64_t want;
  };
  std::vector<Expect> expect = {
      {"journal headers with an open voucher",
       "SELECT COUNT(*) FROM " + q + "AJSTA J JOIN " + q +
           "ACTTA C ON J.TA004=C.TA001 AND J.TA005=C.TA002 WHERE J.TA014='Y' AND C.TA010='N'",
       0},
      {"journal headers still generated", "SELECT COUNT(*) FROM " + q + "AJSTA WHERE TA014='Y'", voids},
      {"journal headers reset and stamped",
       "SELECT COUNT(*) FROM " + q + "AJSTA WHERE TA014='N' AND TA005='' AND MODIFIER='" + o.user + "' AND FLAG=2",
       open},
      {"notes documents still linked",
       "SELECT (SELECT COUNT(*) FROM " + q + "NOTTD WHERE TD007<>'') + (SELECT COUNT(*) FROM " + q +
           "NOTTB WHERE TB007<>'') + (SELECT COUNT(*) FROM " + q + "NOTTF WHERE TF009<>'') + (SELECT COUNT(*) FROM " +
           q + "NOTTL WHERE TL017<>'')",
       voids},
      {"voucher headers", "SELECT COUNT(*) FROM " + q + "ACTTA", voidMode ? total : voids},
      {"void voucher headers", "SELECT COUNT(*) FROM " + q + "ACTTA WHERE TA010='V'", voidMode ? total : voids},
      {"voucher lines", "SELECT COUNT(*) FROM " + q + "ACTTB", (voidMode ? total : voids) * lines},
  };
  for (const Expect& e : expect) {
    int64_t got = count(ctx, e.sql);
    if (got != e.want)
      throw BenchError("check failed: " + e.what + ": " + std::to_string(got) + ", expected " + std::to_string(e.want));
  }
}

void CheckSqliteCancelled(const std::string& companyDb, const ShapeOptions& o, bool voidMode) {
  Db db(companyDb, SQLITE_OPEN_READONLY);
  CheckCancelled(o, voidMode, "", [](void* ctx, const std::string& sql) { return static_cast<Db*>(ctx)->Count(sql); },
                 &db);
}

void CheckPgCancelled(const PgServer& pg, const std::string& schema, const ShapeOptions& o, bool voidMode) {
  PgConn conn(pg.Conninfo());
  CheckCancelled(o, voidMode, schema + ".",
                 [](void* ctx, const std::string& sql) { return static_cast<PgConn*>(ctx)->Count(sql); }, &conn);
}

}  // namespace vchx
