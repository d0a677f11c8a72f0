// What a disk or lock failure during a transaction leaves behind on SQLite,
// through the fault-injecting VFS (support/FaultVfs.h): the commit (or the
// start) raises, no transaction stays open, the failed transaction's row is
// gone, what was committed before is intact, and the connection goes on.
#include <gtest/gtest.h>

#include "db/QvADO.h"
#include "helmsor/Exceptions.h"
#include "support/FaultVfs.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

// One failure and the journal mode in which it can occur. The two must fit: SQLite writes
// main.db-wal only in WAL mode and main.db-journal only with a rollback journal. The name becomes
// part of the test's name and can hold only letters and digits.
struct FaultCase {
  const char* name;
  const char* journalMode;
  Fault fault;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SQLiteFault : public ::testing::TestWithParam<FaultCase> {
 protected:
  std::string File() const { return dir_.Path() + "main.db"; }
  // Mode=Create lets one method serve both the first connection, which makes the file, and the
  // last, which opens it again.
  std::unique_ptr<TQvADOConnection> Connect(const std::string& extra) {
    auto c = std::make_unique<TQvADOConnection>(nullptr, "dbFault");
    c->SetConnectionString("Provider=SQLite;Data Source=" + File() + ";Mode=Create;Journal Mode=" +
                           GetParam().journalMode + extra);
    c->Open();
    return c;
  }
  static void Exec(TQvADOConnection& c, const std::string& sql) {
    TQvADOQuery q(nullptr, "qryExec");
    q.SetConnection(&c);
    q.SQLAdd(sql);
    q.ExecSQL();
  }
  // Puts a space after each ID, the last one included, so rows 1 and 3 give "1 3 " and an empty
  // table gives an empty string.
  static std::string Ids(TQvADOConnection& c) {
    TQvADOQuery q(nullptr, "qryIds");
    q.SetConnection(&c);
    q.SQLAdd("SELECT ID FROM T ORDER BY ID");
    q.Open();
    std::string ids;
    for (; !q.Eof(); q.Next()) ids += q.FieldByName("ID").AsString() + " ";
    return ids;
  }

  TempDir dir_;
};

TEST_P(SQLiteFault, FailedTransactionLeavesTheCommittedAndTheConnectionGoesOn) {
  // The connection string names the VFS, so it must be registered before the connection opens.
  RegisterFaultVfs();
  auto db = Connect(std::string(";Test VFS=") + kFaultVfsName);
  Exec(*db, "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40))");
  Exec(*db, "INSERT INTO T (ID, NAME) VALUES (1, 'committed before')");
  {
    // Armed only after the table and row 1 are committed, and for this block alone, so that the
    // transaction with row 3 runs without a fault.
    ScopedFault fault(GetParam().fault);
    try {
      // Start, insert and commit share one try block because the point of failure depends on the
      // case: a lock may fail at the start, a sync only once data is written out.
      db->StartTransaction();
      Exec(*db, "INSERT INTO T (ID, NAME) VALUES (2, 'lost with its transaction')");
      db->Commit();
      ADD_FAILURE() << "the transaction went through";
    } catch (const EDBEngineError& e) {
      EXPECT_NE(std::string(e.what()).find("dbFault"), std::string::npos) << e.what();
    }
    // Exactly one injected failure shows that the error came from the fault and that the fault was
    // really reached.
    EXPECT_EQ(FaultFailures(), 1);
  }
  if (db->InTransaction()) db->Rollback();  // a failed start leaves nothing to end
  EXPECT_FALSE(db->InTransaction());
  db->StartTransaction();
  Exec(*db, "INSERT INTO T (ID, NAME) VALUES (3, 'committed after')");
  db->Commit();
  EXPECT_EQ(Ids(*db), "1 3 ");
  db->Close();
  // Read through a fresh connection on SQLite's default VFS, so the rows come from the file and
  // not from the state of the closed connection.
  EXPECT_EQ(Ids(*Connect("")), "1 3 ");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SQLiteFault,
    ::testing::Values(FaultCase{"WalWrite", "WAL", {FaultOp::Write, "main.db-wal"}},
                      FaultCase{"WalSync", "WAL", {FaultOp::Sync, "main.db-wal"}},
                      FaultCase{"WalWriteLock", "WAL", {FaultOp::Lock, "main.db"}},
                      FaultCase{"JournalDatabaseWrite", "DELETE", {FaultOp::Write, "main.db"}},
                      FaultCase{"JournalSync", "DELETE", {FaultOp::Sync, "main.db-journal"}},
                      // The reserved lock at the start passes; the exclusive one of the commit fails.
                      FaultCase{"JournalCommitLock", "DELETE", {FaultOp::Lock, "main.db", 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SQLiteFaultSetting, OnlyATestsVfsCanBeNamed) {
  TempDir dir;
  TQvADOConnection c(nullptr, "dbVfs");
  c.SetConnectionString("Provider=SQLite;Data Source=" + dir.Path() + "x.db;Mode=Create;Test VFS=unix-none");
  try {
    c.Open();
    FAIL() << "a VFS without locking was accepted";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("unix-none"), std::string::npos) << e.what();
  }
  // This name passes the check that refused unix-none, but no such VFS is registered, so the
  // failure now comes from the engine.
  c.SetConnectionString("Provider=SQLite;Data Source=" + dir.Path() + "x.db;Mode=Create;Test VFS=test-nowhere");
  EXPECT_THROW(c.Open(), EDBEngineError);
}

}  // namespace
}  // namespace helmsor::test
