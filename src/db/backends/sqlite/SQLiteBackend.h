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
//   Test VFS       for tests only: the name of an SQLite VFS the test program
//                  registered (a fault-injecting one); it must begin with
//                  "test-", so no setting can pick the engine's own VFSes
//                  without locking. Attached company databases use it too.
// Other keys (User ID, Password, ...) are ignored.
//
// Transactions begin IMMEDIATE: a writer takes the write lock at the start and
// waits there, instead of failing on a lock upgrade in the middle of its work.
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
  std::string vfs;  // empty: the engine's default
};

// Reads the keys above; a value out of its list raises EDatabaseError naming it.
Settings ReadSettings(const ConnectionString& cs);

// The file of company database name: name.db in the folder of mainFile.
std::string CompanyDatabaseFile(const std::string& mainFile, const std::string& name);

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

  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  Settings settings_;
  std::vector<std::string> attached_;
};

class SQLiteStatement : public BackendStatement {
 public:
  SQLiteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~SQLiteStatement() override;

  int ParamCount() const override;
  void Bind(int index, const Variant& value) override;
  void BindText(int index, std::string_view value) override;
  std::unique_ptr<RowSet> Query(std::unique_ptr<RowSet> into) override;
  int64_t Execute() override;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::vector<std::string> texts_;  // bound texts, one slot per parameter, sized once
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
