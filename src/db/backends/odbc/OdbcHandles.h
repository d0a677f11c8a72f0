// Inside the ODBC backend: handle ownership, diagnostics, text conversion and
// the connection and statement classes.
//
// Every handle is owned by exactly one object and freed by its destructor; a
// statement never outlives its connection (the components free their cached
// statements before the connection). After a failed call the object stays
// usable: a failed execution closes the cursor, a failed commit or rollback
// still switches auto-commit back on.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/Backend.h"
#include "db/backends/odbc/OdbcBackend.h"
#include "helmsor/Exceptions.h"

namespace helmsor::db::odbc {

inline bool Succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// One ODBC handle of the given type, freed by its destructor (also when the
// constructor of its owner raises). Reads as the plain handle.
template <SQLSMALLINT Type>
class Handle {
 public:
  Handle() = default;
  ~Handle() {
    if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(Type, h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  // Allocates the handle below parent; false when the driver manager refuses.
  bool Allocate(SQLHANDLE parent) { return Succeeded(SQLAllocHandle(Type, parent, &h_)); }
  operator SQLHANDLE() const { return h_; }

 private:
  SQLHANDLE h_ = SQL_NULL_HANDLE;
};

// Process code page <-> the driver's UTF-16.
std::u16string ToDriverText(const std::string& text);
std::string FromDriverText(const SQLWCHAR* text, size_t length);

// Every diagnostic record of a handle. Any occurrence of secret (the
// password) in a message is replaced by "***".
std::vector<EDBEngineError::NativeError> Diagnostics(SQLSMALLINT type, SQLHANDLE handle,
                                                     const std::string& secret = {});

// Raises EDBEngineError: what, then the first record's message and SQLSTATE.
[[noreturn]] void ThrowDiagnostics(const std::string& what, SQLSMALLINT type, SQLHANDLE handle,
                                   const std::string& secret = {});

// The first words of a statement, for messages.
std::string StatementHead(const std::string& sql);

// How a result column is read into the row set, by its SQL type.
enum class ReadAs { Integer, Float, Stamp, Text, Binary };
ReadAs ReadKind(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits);
// Reads one cell of the current row (SQLGetData) and appends it to rows.
// Date-times become the text "YYYY-MM-DD HH:MM:SS.SSS".
void ReadCell(SQLHSTMT stmt, SQLUSMALLINT column, ReadAs kind, RowSet& rows, const std::string& head);

// Abandons the connection's sockets when one call to the server outlasts the
// command time-out by kGraceSeconds (OdbcWatchdog.cpp). Its thread starts
// with the first armed call and ends with the connection; without a
// time-out, or without the connection's sockets, it never starts.
class Watchdog {
 public:
  static constexpr long kGraceSeconds = 5;
  explicit Watchdog(long timeoutSeconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // The sockets that belong to the connection (opened while it connected).
  void Watch(std::vector<int64_t> sockets);
  void Arm();
  void Disarm();
  // The sockets were abandoned: the connection is lost.
  bool Fired() const;

  // Arms the watchdog for the life of one call.
  class Call {
   public:
    explicit Call(Watchdog& w) : w_(w) { w_.Arm(); }
    ~Call() { w_.Disarm(); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Watchdog& w_;
  };

 private:
  void Run();

  const long timeoutSeconds_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  std::vector<int64_t> sockets_;
  std::chrono::steady_clock::time_point deadline_;
  bool armed_ = false, fired_ = false, stop_ = false, idle_ = false;
};

class OdbcConnection final : public BackendConnection {
 public:
  explicit OdbcConnection(const OdbcTarget& target);  // connects; raises
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  std::unique_ptr<BackendStatement> Prepare(const std::string& positionalSql) override;
  void Begin() override;
  void Commit() override;
  void Rollback() override;
  void AttachCompanyDatabase(const std::string& name) override;
  bool BindsLiteralsAsText() const override { return bindsLiterals_; }
  bool Lost() const override;
  // Used by the statements: every call to the server runs under it.
  Watchdog& CallWatch() { return watchdog_; }
  // Notes a failure's records: a communication failure (SQLSTATE class 08)
  // marks the connection lost.
  void NoteFailure(const std::vector<EDBEngineError::NativeError>& records);

 private:
  void EndTransaction(SQLSMALLINT completion, const char* what);

  // Declared in this order, so the connection is freed before its environment.
  Handle<SQL_HANDLE_ENV> env_;
  Handle<SQL_HANDLE_DBC> dbc_;
  bool connected_ = false;
  bool inTransaction_ = false;
  bool bindsLiterals_ = false;
  long queryTimeout_ = -1;
  std::string where_;  // "database 'X' on server 'Y'"
  bool lost_ = false;
  Watchdog watchdog_;
};

class OdbcStatement final : public BackendStatement {
 public:
  OdbcStatement(OdbcConnection& connection, SQLHDBC dbc, const std::string& sql, long queryTimeout);  // raises
  ~OdbcStatement() override;
  OdbcStatement(const OdbcStatement&) = delete;
  OdbcStatement& operator=(const OdbcStatement&) = delete;

  int ParamCount() const override { return static_cast<int>(params_.size()); }
  void Bind(int index, const Variant& value) override;
  std::unique_ptr<RowSet> Query(std::unique_ptr<RowSet> into) override;
  int64_t Execute() override;

 private:
  // One parameter's value, kept alive until the statement has run.
  struct Param {
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    int64_t integer = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT stamp{};
    std::u16string text;
    SQLLEN indicator = SQL_NULL_DATA;
  };

  void Run();  // binds every parameter and executes; raises
  SQLRETURN Compile();  // SQLPrepare of the statement's text
  // ThrowDiagnostics of the statement's handle, noted by the connection.
  [[noreturn]] void Fail(const std::string& what);

  OdbcConnection& connection_;

  Handle<SQL_HANDLE_STMT> stmt_;
  std::u16string text_;
  int runs_ = 0;  // 0, 1, or 2 for "more than once"
  std::string head_;
  std::vector<Param> params_;
};

}  // namespace helmsor::db::odbc
