// The hand-written loop on sqlite3.
#include <vector>

#include "Hand.h"
#include "Shape.h"
#include "Sqlite.h"

namespace vchx {

namespace {

// One selected journal header, only the columns the loop needs.
struct Row {
  std::string ta001, ta002, ta004, ta005;
  int unlink;
};

// Must run before a transaction begins, since SQLite refuses to change either setting inside one.
// Any value other than OFF means FULL.
void Settings(Db& db, const HandOptions& o) {
  db.Exec("PRAGMA journal_mode=WAL");
  db.Exec("PRAGMA synchronous=" + std::string(o.synchronous == "OFF" ? "OFF" : "FULL"));
}

}  // namespace

HandResult RunHandSqlite(const std::string& file, const HandOptions& o) {
  Db db(file);
  Settings(db, o);
  HandResult r;
  if (o.setBased) {
    r.selected = db.Count("SELECT COUNT(*) FROM (" + MakeHandSql("", false, o.audit, o.sourceType).selection + ")");
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
    // halfway through the script.
    db.Exec("BEGIN IMMEDIATE");
    db.Exec(SetBasedSql("", o.voidMode, o.audit, false, o.sourceType));
    db.Exec("COMMIT");
    r.committed = r.selected;
    return r;
  }

  HandSql sql = MakeHandSql("", false, o.audit, o.sourceType);
  std::vector<Row> rows;
  {
    // The rows are copied out and the select is finalized before the first update, so the loop's
    // own changes cannot affect what it returns.
    Stmt sel(db, sql.selection);
    int c1 = -1, c2 = -1, c4 = -1, c5 = -1, c15 = -1;
    for (int c = 0; c < sqlite3_column_count(sel.handle()); ++c) {
      std::string name = sqlite3_column_name(sel.handle(), c);
      if (name == "TA001") c1 = c;
      if (name == "TA002") c2 = c;
      if (name == "TA004") c4 = c;
      if (name == "TA005") c5 = c;
      if (name == "TA015") c15 = c;
    }
    while (sel.Step())
      rows.push_back({sel.Text(c1), sel.Text(c2), sel.Text(c4), sel.Text(c5),
                      UnlinkIndex(SourceByType(sel.Text(c15)).table)});
  }
  r.selected = static_cast<int64_t>(rows.size());

  Stmt begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"), rollback(db, "ROLLBACK");
  // Grouped: one transaction for K vouchers, a savepoint for each.
  const bool grouped = o.commitInterval > 1;
  Stmt savepoint(db, "SAVEPOINT V"), rollbackTo(db, "ROLLBACK TO SAVEPOINT V"), release(db, "RELEASE SAVEPOINT V");
  // Vouchers handled since the last COMMIT; in grouped mode, 0 means that no transaction is open.
  int inGroup = 0;
  Stmt check(db, sql.headerGenerated), voidVoucher(db, sql.voidVoucher), delVoucher(db, sql.deleteVoucher),
      delLines(db, sql.deleteLines), reset(db, sql.resetHeader);
  Stmt unlink0(db, sql.unlink[0]), unlink1(db, sql.unlink[1]), unlink2(db, sql.unlink[2]), unlink3(db, sql.unlink[3]);
  Stmt* unlink[4] = {&unlink0, &unlink1, &unlink2, &unlink3};
  // Skipped vouchers count towards the group too. With an interval of 3 and 7 rows, it commits
  // after the third and the sixth, and the seventh is left to the commit after the loop.
  auto endVoucher = [&] {
    if (grouped && ++inGroup == o.commitInterval) {
      commit.Run();
      inGroup = 0;
    }
  };
  for (const Row& row : rows) {
    if (!grouped || inGroup == 0) begin.Run();
    if (grouped) savepoint.Run();
    bool generated = check.Bind(1, row.ta001).Bind(2, row.ta002).Step();
    // The check was stepped only once and may still stand on its row. Without the reset it would
    // stay active, and the next Bind on it would fail.
    check.Reset();
    if (!generated) {
      // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so RELEASE must follow
      // to remove it. The group's earlier vouchers are kept.
      if (grouped) {
        rollbackTo.Run();
        release.Run();
      } else {
        rollback.Run();
      }
      endVoucher();
      continue;
    }
    if (o.voidMode) {
      voidVoucher.Bind(1, row.ta004).Bind(2, row.ta005).Run();
    } else {
      delVoucher.Bind(1, row.ta004).Bind(2, row.ta005).Run();
      delLines.Bind(1, row.ta004).Bind(2, row.ta005).Run();
    }
    reset.Bind(1, row.ta001).Bind(2, row.ta002).Run();
    unlink[row.unlink]->Bind(1, row.ta004).Bind(2, row.ta005).Run();
    // Releasing the savepoint only folds the voucher into the group's transaction; it becomes
    // permanent with the group's COMMIT.
    if (grouped)
      release.Run();
    else
      commit.Run();
    ++r.committed;
    endVoucher();
  }
  // Commits the last group when it has fewer vouchers than the interval.
  if (inGroup > 0) commit.Run();
  return r;
}

}  // namespace vchx
