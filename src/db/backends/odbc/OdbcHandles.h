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
#include <map>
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
  ~Handle() { Free(); }
  void Free() {
    if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(Type, h_);
    h_ = SQL_NULL_HANDLE;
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
// The same from records read already.
[[noreturn]] void ThrowRecords(const std::string& what, std::vector<EDBEngineError::NativeError> records);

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
  bool Armed() const;

  // Arms the watchdog for the life of one call. A call made inside another
  // (a statement's PREPARE before the batch it goes in) leaves it armed
  // afresh for the rest of the outer one.
  class Call {
   public:
    explicit Call(Watchdog& w) : w_(w), outer_(w.Armed()) { w_.Arm(); }
    ~Call() {
      if (outer_)
        w_.Arm();
      else
        w_.Disarm();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

   private:
    Watchdog& w_;
    const bool outer_;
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

// One parameter's value, kept alive until its statement has run.
struct OdbcParam {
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

// Binds params to stmt as parameters 1, 2, ...; false when the driver refuses
// one (its number in *failed).
bool BindParams(SQLHSTMT stmt, std::vector<OdbcParam>& params, size_t* failed);

// Statements held to go to the server with the next one (OdbcBatch.cpp), on
// a driver that sends a text of several statements in one round trip: the
// texts joined by "; ", their values in order, their heads for messages.
struct HeldStatements {
  std::u16string text;
  std::vector<OdbcParam> params;
  std::vector<std::string> heads;  // the first count are held
  size_t count = 0;
  // The transaction was begun and nothing has gone yet: the first text goes
  // as a batch too, so that the driver's BEGIN goes with it.
  bool beginDue = false;
  bool Empty() const { return count == 0 && !beginDue; }
  void Add(const std::u16string& sql, const std::vector<OdbcParam>& values, const std::string& head);
  // The text of the held statements followed by sql, in one batch.
  std::u16string Before(const std::u16string& sql) const;
  std::string Heads(const std::string& last) const;
  void Clear();
  // Clears them when a batch is done, however it ends.
  struct ClearOnExit {
    HeldStatements& held;
    ~ClearOnExit() { held.Clear(); }
  };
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
  void SendHeld() override { SendHeld(nullptr); }
  bool BindsLiteralsAsText() const override { return bindsLiterals_; }
  bool Lost() const override;
  // Used by the statements: every call to the server runs under it.
  Watchdog& CallWatch() { return watchdog_; }
  // Notes a failure's records: a communication failure (SQLSTATE class 08)
  // marks the connection lost.
  void NoteFailure(const std::vector<EDBEngineError::NativeError>& records);
  // Statements may be held: inside a transaction, on a driver that sends
  // several together.
  bool Holds() const { return sendsTogether_ && inTransaction_; }
  HeldStatements& Held() { return held_; }
  SQLHDBC Dbc() const { return dbc_; }
  // The EXECUTE form of a statement prepared on the server under a name of
  // the connection's; *prepare gets the PREPARE to send first when it is not
  // yet. Empty when the connection keeps no more names.
  std::u16string ServerPrepared(const std::u16string& text, size_t params, std::u16string* prepare);
  void ForgetPrepared(const std::u16string& text) { prepared_.erase(text); }
  // Runs a text without values at once; raises naming what.
  void SendNow(const std::u16string& text, const std::string& what);
  // Sends a PREPARE inside the open transaction; false, the transaction as
  // it was, when the server refuses it; raises when that cannot be undone.
  bool PrepareOnServer(const std::u16string& prepare, const std::string& what);

 private:
  void EndTransaction(SQLSMALLINT completion, const char* what);
  // Runs a text without values at once; false with the records (noted) when
  // it failed.
  bool Send(const std::u16string& text, const std::string& what, std::vector<EDBEngineError::NativeError>* records);
  // Sends the held statements in one batch, followed by tail (COMMIT) when
  // given; raises naming the statements, as a failed commit with a tail.
  void SendHeld(const char* tail);

  // Declared in this order, so the connection is freed before its environment.
  Handle<SQL_HANDLE_ENV> env_;
  Handle<SQL_HANDLE_DBC> dbc_;
  bool connected_ = false;
  bool inTransaction_ = false;
  bool bindsLiterals_ = false;
  bool sendsTogether_ = false;
  HeldStatements held_;
  static constexpr size_t kMaxPrepared = 64;
  std::map<std::u16string, std::u16string> prepared_;  // text -> name on the server
  int preparedNames_ = 0;  // names given, forgotten ones included: none is given twice
  Handle<SQL_HANDLE_STMT> sendStmt_;  // for SendHeld, allocated at its first use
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
  void ExecuteLater(const std::string& who) override;

 private:
  using Param = OdbcParam;

  // Binds every parameter and executes, with the held statements where there
  // are any; returns the handle whose results are the statement's; raises.
  SQLHSTMT Run();
  SQLHSTMT RunBatch();
  // The form the statement takes in a batch: its EXECUTE once it is prepared
  // on the server (which a first call does, raising naming it when the
  // server refuses), else its text.
  const std::u16string& BatchForm(const std::string& named);
  SQLRETURN Compile();  // SQLPrepare of the statement's text
  // ThrowDiagnostics of the statement's handle, noted by the connection.
  [[noreturn]] void Fail(const std::string& what) { FailOn(stmt_, what); }
  [[noreturn]] void FailOn(SQLHSTMT stmt, const std::string& what);

  OdbcConnection& connection_;

  Handle<SQL_HANDLE_STMT> stmt_;
  // For a run together with held statements: the prepared stmt_ keeps its
  // text. It carries no query time-out: PostgreSQL's driver would set and
  // reset the server's statement_timeout around each batch, two round trips
  // more; the watchdog still abandons a call that outlasts the time-out.
  Handle<SQL_HANDLE_STMT> batch_;
  std::vector<Param> batchParams_;
  std::u16string executeForm_;  // held as this EXECUTE once prepared on the server
  bool textOnly_ = false;       // the server refused to prepare it: it goes as its text
  std::string namedBy_, named_;  // the statement's name in messages, and whose it is
  // The result's columns as described at a run as the EXECUTE of the
  // statement prepared on the server: the server refuses to run it should
  // its result's columns change, so a run of it again only counts them.
  std::vector<std::string> resultNames_;
  std::vector<ReadAs> resultKinds_;
  bool described_ = false;
  bool ranPrepared_ = false;  // the last run was that EXECUTE
  std::u16string text_;
  int runs_ = 0;  // 0, 1, or 2 for "more than once"
  std::string head_;
  std::vector<Param> params_;
};

}  // namespace helmsor::db::odbc
