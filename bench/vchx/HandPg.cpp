// The hand-written loop on libpq.
#include <libpq-fe.h>

#include <memory>
#include <vector>

#include "Hand.h"
#include "Pg.h"
#include "Shape.h"

namespace vchx {

namespace {

struct Row {
  std::string ta001, ta002, ta004, ta005;
  int unlink;
};

}  // namespace

HandResult RunHandPg(const std::string& conninfo, const std::string& schema, const HandOptions& o) {
  PgConn pg(conninfo);
  const std::string q = schema + ".";
  HandResult r;
  if (o.setBased) {
    // Counted before the script runs: afterwards the selection no longer matches these vouchers,
    // as their headers have TA014='N'.
    r.selected = pg.Count("SELECT COUNT(*) FROM (" + MakeHandSql(q, true, o.audit, o.sourceType).selection + ") S");
    pg.Exec("BEGIN");
    pg.Exec(SetBasedSql(q, o.voidMode, o.audit, true, o.sourceType));
    pg.Exec("COMMIT");
    r.committed = r.selected;
    return r;
  }

  HandSql sql = MakeHandSql(q, true, o.audit, o.sourceType);
  std::vector<Row> rows;
  {
    // The fields are copied into rows and the result is released at the end of this block, before
    // the loop starts.
    PgResult sel = pg.Exec(sql.selection);
    int c1 = PQfnumber(sel.get(), "ta001"), c2 = PQfnumber(sel.get(), "ta002"), c4 = PQfnumber(sel.get(), "ta004"),
        c5 = PQfnumber(sel.get(), "ta005"), c15 = PQfnumber(sel.get(), "ta015");
    for (int i = 0; i < PQntuples(sel.get()); ++i)
      rows.push_back({PQgetvalue(sel.get(), i, c1), PQgetvalue(sel.get(), i, c2), PQgetvalue(sel.get(), i, c4),
                      PQgetvalue(sel.get(), i, c5), UnlinkIndex(SourceByType(PQgetvalue(sel.get(), i, c15)).table)});
  }
  r.selected = static_cast<int64_t>(rows.size());

  pg.Prepare("check", sql.headerGenerated);
  pg.Prepare("void", sql.voidVoucher);
  pg.Prepare("delv", sql.deleteVoucher);
  pg.Prepare("dell", sql.deleteLines);
  pg.Prepare("reset", sql.resetHeader);
  const char* unlink[4] = {"u0", "u1", "u2", "u3"};
  for (int i = 0; i < 4; ++i) pg.Prepare(unlink[i], sql.unlink[i]);
  // Grouped: one transaction for K vouchers, a savepoint for each, as the
  // SQLite loop does; every statement is a round trip of its own.
  const bool grouped = o.commitInterval > 1;
  int inGroup = 0;
  auto endVoucher = [&] {
    // Skipped vouchers count towards the group too. With an interval of 3 and 7 vouchers, COMMIT
    // comes after the 3rd and the 6th, and the one after the loop closes the group of the 7th.
    if (grouped && ++inGroup == o.commitInterval) {
      pg.Exec("COMMIT");
      inGroup = 0;
    }
  };
  for (const Row& row : rows) {
    if (!grouped || inGroup == 0) pg.Exec("BEGIN");
    if (grouped) pg.Exec("SAVEPOINT V");
    // The selection was read before this transaction, so the header is looked up again; no row
    // means it is no longer generated, and the voucher is left alone.
    if (PQntuples(pg.Run("check", row.ta001, row.ta002).get()) == 0) {
      if (grouped) {
        // ROLLBACK TO undoes the work but keeps the savepoint, so it is released as well;
        // otherwise one more V would pile up for each skipped voucher in the group.
        pg.Exec("ROLLBACK TO SAVEPOINT V");
        pg.Exec("RELEASE SAVEPOINT V");
      } else {
        pg.Exec("ROLLBACK");
      }
      endVoucher();
      continue;
    }
    if (o.voidMode) {
      // The header's TA004 and TA005 are the voucher's key, while the reset below goes by the
      // header's own key, TA001 and TA002.
      pg.Run("void", row.ta004, row.ta005);
    } else {
      pg.Run("delv", row.ta004, row.ta005);
      pg.Run("dell", row.ta004, row.ta005);
    }
    pg.Run("reset", row.ta001, row.ta002);
    pg.Run(unlink[row.unlink], row.ta004, row.ta005);
    pg.Exec(grouped ? "RELEASE SAVEPOINT V" : "COMMIT");
    ++r.committed;
    endVoucher();
  }
  if (inGroup > 0) pg.Exec("COMMIT");
  return r;
}

}  // namespace vchx
