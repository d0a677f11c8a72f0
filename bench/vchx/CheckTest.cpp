// The benchmark's after-run check against planted faults: a correct run (the
// hand-written loop) passes, and each way a run could get a row wrong that a
// count of rows or of stamps would not see is caught, naming the table.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "Driver.h"
#include "Generate.h"
#include "Hand.h"
#include "Sqlite.h"

namespace vchx {
namespace {

namespace fs = std::filesystem;

class CheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vchx-check-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    shape_.open = 60;
    GenerateSqliteCompany(dir_ + "/pristine.db", std::string(VCHX_SOURCE_DIR) + "/schema/sqlite/company.sql", shape_);
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // A fresh copy cancelled correctly by the hand-written loop, and what the
  // check must accept for it.
  std::string CorrectRun(bool voidMode, Cancelled* expected) {
    const std::string file = dir_ + "/run.db";
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(file + ext);
    fs::copy_file(dir_ + "/pristine.db", file);
    HandOptions o;
    o.voidMode = voidMode;
    o.synchronous = "OFF";
    o.audit = {shape_.company, shape_.user, AuditStamp()};
    *expected = {shape_, voidMode, 0, AuditStamp(-5), AuditStamp(5)};
    RunHandSqlite(file, o);
    return file;
  }

  static std::string dir_;
  static ShapeOptions shape_;
};

std::string CheckTest::dir_;
ShapeOptions CheckTest::shape_;

TEST_F(CheckTest, ACorrectRunPasses) {
  for (bool voidMode : {true, false}) {
    Cancelled c;
    std::string file = CorrectRun(voidMode, &c);
    EXPECT_NO_THROW(CheckSqliteCancelled(file, dir_ + "/pristine.db", c)) << (voidMode ? "void" : "delete");
  }
}

// The first selected journal header's notes document, relinked as it was,
// and a document of a voucher that was not selected unlinked with the run's
// stamp: every count stays the same.
void SwapUnlinkedDocument(Db& db) {
  Stmt pick(db, "SELECT TD001, MODI_DATE FROM NOTTD WHERE TD007='' ORDER BY TD001 LIMIT 1");
  ASSERT_TRUE(pick.Step());
  const std::string doc = pick.Text(0), stamp = pick.Text(1);
  pick.Reset();
  db.Exec("UPDATE NOTTD SET (TD006, TD007, MODIFIER, MODI_DATE, FLAG) = (SELECT TD006, TD007, MODIFIER, MODI_DATE, "
          "FLAG FROM pristine.NOTTD P WHERE P.TD001=NOTTD.TD001) WHERE TD001='" + doc + "'");
  db.Exec("UPDATE NOTTD SET TD006='', TD007='', MODIFIER='BENCH', MODI_DATE='" + stamp +
          "', FLAG=2 WHERE TD001=(SELECT MIN(TD001) FROM NOTTD WHERE TD007<>'' AND TD001<>'" + doc + "')");
}

TEST_F(CheckTest, EveryPlantedFaultIsCaught) {
  struct Fault {
    const char* what;
    bool voidMode;
    std::function<void(Db&)> plant;
    const char* table;  // the check must name it
  };
  auto sql = [](const char* s) { return [s](Db& db) { db.Exec(s); }; };
  const Fault faults[] = {
      {"an unrelated header's journal date", true,
       sql("UPDATE AJSTA SET TA006='20240511' WHERE rowid=(SELECT MIN(rowid) FROM AJSTA WHERE TA014='Y')"), "AJSTA"},
      {"a voucher line's CREATOR", true, sql("UPDATE ACTTB SET CREATOR='OTHER' WHERE rowid=(SELECT MIN(rowid) FROM ACTTB)"),
       "ACTTB"},
      {"a wrong COMPANY audit value", true,
       sql("UPDATE AJSTA SET COMPANY='OTHER' WHERE rowid=(SELECT MIN(rowid) FROM AJSTA WHERE TA014='N')"), "AJSTA"},
      {"a changed line key", true, sql("UPDATE ACTTB SET TB003='0009' WHERE rowid=(SELECT MIN(rowid) FROM ACTTB)"),
       "ACTTB"},
      {"a different notes document unlinked, counts kept", true, SwapUnlinkedDocument, "NOTTD"},
      {"an unrelated row's MODIFIER", true,
       sql("UPDATE ACTTA SET MODIFIER='BENCH' WHERE rowid=(SELECT MIN(rowid) FROM ACTTA WHERE MODIFIER='')"), "ACTTA"},
      {"a selected voucher left open", true,
       sql("UPDATE ACTTA SET TA010='N' WHERE rowid=(SELECT MIN(rowid) FROM ACTTA WHERE MODIFIER<>'')"), "ACTTA"},
      {"a stamp from outside the run", true,
       sql("UPDATE AJSTA SET MODI_DATE='20200101000000000' WHERE rowid=(SELECT MIN(rowid) FROM AJSTA WHERE "
           "TA014='N')"),
       "AJSTA"},
      {"a deleted voucher's line left behind", false,
       sql("INSERT INTO ACTTB SELECT * FROM pristine.ACTTB P WHERE NOT EXISTS (SELECT 1 FROM ACTTB B WHERE "
           "B.TB001=P.TB001 AND B.TB002=P.TB002) LIMIT 1"),
       "ACTTB"},
      {"a table the run added", true, sql("CREATE TABLE EXTRA (A INTEGER)"), "EXTRA"},
  };
  for (const Fault& f : faults) {
    Cancelled c;
    std::string file = CorrectRun(f.voidMode, &c);
    {
      Db db(file);
      db.Exec("ATTACH DATABASE '" + dir_ + "/pristine.db' AS pristine");
      f.plant(db);
      ASSERT_EQ(sqlite3_changes(db.handle()) > 0 || std::string(f.table) == "EXTRA", true) << f.what;
    }
    try {
      CheckSqliteCancelled(file, dir_ + "/pristine.db", c);
      ADD_FAILURE() << "not caught: " << f.what;
    } catch (const BenchError& e) {
      EXPECT_NE(std::string(e.what()).find(f.table), std::string::npos) << f.what << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace vchx
