// The SQLite backend: Provider=SQLite.
//
// Connection string keys (names ignoring case):
//   Data Source    the main database file; it must exist unless Mode=Create.
//   Mode           ReadWrite (default), Create (creates a missing file, for
//                  tools and tests) or Read (read-only).
//   Journal Mode   WAL (default), DELETE, TRUNCATE, PERSIST, MEMORY or OFF.
//   Synchronous    FULL (default: a committed voucher survives a power loss),
//                  EXTRA, NORMAL or OFF.
//   Busy Timeout   seconds a statement waits for another connection's lock
//                  before failing with SQLITE_BUSY (default 30), so that two
//                  runs on one database wait for each other.
//   Command Timeout  seconds one statement may run before it is interrupted
//                  and fails (default 0: no limit); waiting for a lock is the
//                  Busy Timeout's and does not count.
//   Test VFS       for tests only: the name of an SQLite VFS the test program
//                  registered (a fault-injecting one); it must begin with
//                  "test-", so no setting can pick the engine's own VFSes
//                  without locking. Attached company databases use it too.
// Other keys (User ID, Password, ...) are ignored.
//
// Transactions begin IMMEDIATE: a writer takes the write lock at the start and
// waits there, instead of failing on a lock upgrade in the middle of its work.
// With company databases attached, the lock taken at the start is theirs
// alone; the main database is locked by the statements that use it (a unit
// that reads and then writes the main database may then fail with
// SQLITE_BUSY_SNAPSHOT when another connection wrote it in between; the
// framework's units write the company databases only).
// A company database P is the file P.db beside the main file, attached as
// schema P with the same journal and synchronous settings. A transaction over
// several files in WAL mode is atomic per file.
//
// Ownership: a connection owns its sqlite3 handle; statements must be
// destroyed before their connection. After a failed commit the transaction is
// rolled back, so no transaction stays open after any failure of Commit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/Backend.h"
#include "db/Product.h"

struct sqlite3;
struct sqlite3_stmt;

namespace helmsor::db::sqlite {

std::unique_ptr<BackendConnection> Connect(const ConnectionString& cs);

struct Settings {
  std::string file;
  int openFlags = 0;
  std::string journalMode = "WAL";
  std::string synchronous = "FULL";
  int busyTimeoutMs = 30000;
  int commandTimeoutMs = 0;  // 0: statements run as long as they take
  std::string vfs;  // empty: the engine's default
};

// Reads the keys above; a value out of its list raises EDatabaseError naming it.
Settings ReadSettings(const ConnectionString& cs);

// The file of company database name: name.db in the folder of mainFile.
std::string CompanyDatabaseFile(const std::string& mainFile, const std::string& name);

// The command time-out of one connection: the engine's progress callback asks
// it, every few thousand instructions, whether the statement that is running
// has passed its deadline. Only a statement that started its clock is ever
// interrupted; the connection's own BEGIN and COMMIT run without one.
class StatementClock {
 public:
  explicit StatementClock(int timeoutMs) : timeoutMs_(timeoutMs) {}
  int TimeoutMs() const { return timeoutMs_; }
  // Installs the callback on db when there is a time-out at all.
  void Install(sqlite3* db);

  // Runs while a statement steps. Its deadline is set at its first callback,
  // a few thousand steps in: a statement that ends before that never reads
  // the clock, and one that waited for a lock first starts counting after.
  class Running {
   public:
    explicit Running(StatementClock* clock);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    // Whether the engine was interrupted because the deadline passed.
    bool Expired() const { return clock_ && clock_->expired_; }

   private:
    StatementClock* clock_;
  };

 private:
  static int OnProgress(void* clock);

  int timeoutMs_;
  bool running_ = false;
  bool expired_ = false;
  int64_t deadlineNs_ = 0;  // steady clock; 0 until the running statement's first callback
};

class SQLiteConnection : public BackendConnection {
 public:
  explicit SQLiteConnection(const Settings& s);  // raises EDBEngineError naming the file
  ~SQLiteConnection() override;

  std::unique_ptr<BackendStatement> Prepare(const std::string& positionalSql) override;
  void Begin() override;
  void Commit() override;
  void Rollback() override;
  void AttachCompanyDatabase(const std::string& name) override;
  // A text literal and a bound text have no affinity alike in SQLite.
  bool BindsLiteralsAsText() const override { return ProductFor(kDBTypeSQLite).bindsLiteralsAsText; }

 private:
  // Runs a statement of this backend's own (a pragma, BEGIN); returns the
  // first column of the first row as text, if any.
  std::string Run(const std::string& sql);
  // Runs BEGIN, COMMIT or ROLLBACK, prepared once per connection (and again
  // after an attachment): they run once per unit of work, and parsing them
  // each time shows in a long run.
  void RunTransactionStatement(sqlite3_stmt*& statement, const char* sql);
  void ApplySchemaSettings(const std::string& schema, const std::string& file);
  void AddCompanyLock(const std::string& name);

  // The statement that takes one attached company database's write lock.
  struct CompanyLock {
    std::string sql;
    sqlite3_stmt* statement;  // prepared on first use
  };

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  Settings settings_;
  std::vector<std::string> attached_;
  std::vector<CompanyLock> companyLocks_;  // empty: BEGIN IMMEDIATE locks every database
  bool companyLocksUsable_ = true;         // false once a company database had no table to name
  std::unique_ptr<StatementClock> clock_;  // stable address: the engine holds it
};

class SQLiteStatement : public BackendStatement {
 public:
  SQLiteStatement(sqlite3* db, sqlite3_stmt* stmt, StatementClock* clock)
      : db_(db), stmt_(stmt), clock_(clock) {}
  ~SQLiteStatement() override;

  int ParamCount() const override;
  void Bind(int index, const Variant& value) override;
  void BindText(int index, std::string_view value) override;
  void BindHeldText(int index, std::string_view value) override;
  std::unique_ptr<RowSet> Query(std::unique_ptr<RowSet> into) override;
  int64_t Execute() override;
  // Runs the statement as Execute does, without counting the rows nobody reads.
  void ExecuteLater(const std::string& who) override;

 private:
  // Steps the statement to its end; leaves it reset with its values cleared.
  void RunToEnd();
  // The step loop failed: a command time-out names itself, anything else is the engine's error.
  [[noreturn]] void Fail(int rc, const StatementClock::Running& running) const;
  [[noreturn]] void FailBinding(int rc, int index) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_;
  StatementClock* clock_;  // the connection's; outlives the statement
  std::vector<std::string> texts_;  // bound texts, one slot per parameter, sized once
  std::vector<int> kept_;           // the columns a query's row set keeps, storage kept between runs
};

// EDBEngineError for the engine's last error on db: "SQLite error <code>
// (<engine message>) in: <what>", with the extended code and message as the
// native record.
[[noreturn]] void ThrowError(sqlite3* db, int rc, const std::string& what);
// The first 200 characters of a statement, for messages.
std::string SqlForMessage(const std::string& sql);
// ERP date-time as SQLite text: YYYY-MM-DD HH:MM:SS.SSS
std::string FormatDateTime(double dt);

}  // namespace helmsor::db::sqlite
