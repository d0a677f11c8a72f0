// The connection: connect, transactions by auto-commit, company database.
#include "db/backends/odbc/OdbcHandles.h"

#include <algorithm>

#include "db/Product.h"
#include "platform/os/Env.h"
#include "platform/values/Text.h"

namespace helmsor::db::odbc {
namespace {

std::string Where(const OdbcTarget& t) {
  std::string w = "database '" + t.database + "'";
  if (!t.server.empty()) w += " on server '" + t.server + "'";
  return w;
}

SQLPOINTER IntAttr(SQLULEN v) { return reinterpret_cast<SQLPOINTER>(v); }

}  // namespace

OdbcConnection::OdbcConnection(const OdbcTarget& target)
    : queryTimeout_(target.queryTimeout), where_(Where(target)), watchdog_(target.queryTimeout) {
  if (!env_.Allocate(SQL_NULL_HANDLE))
    throw EDBEngineError("ODBC driver manager cannot allocate an environment for " + where_, {});
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, IntAttr(SQL_OV_ODBC3), 0);
  if (!dbc_.Allocate(env_))
    throw EDBEngineError("ODBC driver manager cannot allocate a connection for " + where_,
                         Diagnostics(SQL_HANDLE_ENV, env_));
  if (target.loginTimeout >= 0)
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, IntAttr(static_cast<SQLULEN>(target.loginTimeout)), 0);

  std::u16string cs = ToDriverText(target.connectString);
  // The sockets the driver opens while it connects are the connection's:
  // the ones the watchdog abandons when the server stops answering.
  std::vector<int64_t> before = queryTimeout_ > 0 ? CurrentEnv()->StreamSockets() : std::vector<int64_t>{};
  SQLRETURN r = SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(cs.data()),
                                  static_cast<SQLSMALLINT>(cs.size()), nullptr, 0, nullptr,
                                  SQL_DRIVER_NOPROMPT);
  // The wide copy of the connection string holds the password: wipe it.
  std::fill(cs.begin(), cs.end(), u'\0');
  // The handles free themselves when this raises.
  if (!Succeeded(r)) ThrowDiagnostics("Cannot connect to " + where_, SQL_HANDLE_DBC, dbc_, target.password);
  connected_ = true;
  if (queryTimeout_ > 0) {
    std::vector<int64_t> mine;
    for (int64_t s : CurrentEnv()->StreamSockets())
      if (std::find(before.begin(), before.end(), s) == before.end()) mine.push_back(s);
    watchdog_.Watch(std::move(mine));
  }
  // Whether literals may be bound is the server product's property.
  SQLWCHAR dbms[64] = {};
  SQLSMALLINT dbmsLength = 0;
  if (Succeeded(SQLGetInfoW(dbc_, SQL_DBMS_NAME, dbms, sizeof dbms, &dbmsLength)))
    if (const Product* p = ProductOfDbmsName(FromDriverText(dbms, std::min<size_t>(dbmsLength / sizeof(SQLWCHAR), 63)))) {
      bindsLiterals_ = p->bindsLiteralsAsText;
      sendsTogether_ = p->sendsStatementsTogether;
      if (sendsTogether_ && queryTimeout_ > 0 && p->sessionTimeoutSQL &&
          queryTimeout_ <= p->sessionTimeoutMaxMs / 1000) {
        Watchdog::Call watched(watchdog_);
        SendNow(ToDriverText(p->sessionTimeoutSQL + std::to_string(queryTimeout_ * 1000LL)),
                "the command time-out of " + where_);
      }
    }
  // Readers do not wait for writers, as the batch server's connections always
  // did; a driver that knows no such level keeps its own.
  SQLSetConnectAttr(dbc_, SQL_ATTR_TXN_ISOLATION, IntAttr(SQL_TXN_READ_UNCOMMITTED), 0);
}

OdbcConnection::~OdbcConnection() {
  if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
  sendStmt_.Free();  // a statement goes before its connection
  if (connected_) SQLDisconnect(dbc_);
}

std::unique_ptr<BackendStatement> OdbcConnection::Prepare(const std::string& positionalSql) {
  return std::make_unique<OdbcStatement>(*this, dbc_, positionalSql, queryTimeout_);
}

bool OdbcConnection::Lost() const {
  if (lost_ || watchdog_.Fired()) return true;
  // The driver knows best whether its link is gone; one that cannot tell
  // leaves it to the SQLSTATEs of the failures.
  SQLUINTEGER dead = SQL_CD_FALSE;
  return Succeeded(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) && dead == SQL_CD_TRUE;
}

void OdbcConnection::NoteFailure(const std::vector<EDBEngineError::NativeError>& records) {
  for (const auto& r : records)
    if (r.sqlState.rfind("08", 0) == 0) lost_ = true;
}

void OdbcConnection::Begin() {
  if (inTransaction_) throw EDatabaseError("a transaction is already open on " + where_);
  if (!Succeeded(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, IntAttr(SQL_AUTOCOMMIT_OFF), 0)))
    ThrowDiagnostics("Cannot start a transaction on " + where_, SQL_HANDLE_DBC, dbc_);
  inTransaction_ = true;
  held_.Clear();
  held_.beginDue = sendsTogether_;
}

void OdbcConnection::EndTransaction(SQLSMALLINT completion, const char* what) {
  if (!inTransaction_) throw EDatabaseError(std::string("no transaction to ") + what + " on " + where_);
  // Held statements go with the commit; a rollback drops them.
  if (completion == SQL_COMMIT) SendHeld("COMMIT");
  held_.Clear();
  inTransaction_ = false;
  SQLRETURN r;
  {
    Watchdog::Call watched(watchdog_);
    r = SQLEndTran(SQL_HANDLE_DBC, dbc_, completion);
  }
  std::vector<EDBEngineError::NativeError> records;
  if (!Succeeded(r)) records = Diagnostics(SQL_HANDLE_DBC, dbc_);
  NoteFailure(records);
  // Nothing more goes to a server that is gone (a rollback or a switch of
  // auto-commit would wait on it, or fail anew).
  if (!Succeeded(r) && Lost()) {
    std::string message = std::string("Cannot ") + what + " the transaction on " + where_ + ": the connection is lost";
    if (!records.empty()) message += " (" + records.front().message + ", SQLSTATE " + records.front().sqlState + ")";
    throw EDBEngineError(message, std::move(records));
  }
  // Switching auto-commit on commits whatever is still open, so a commit
  // that failed is rolled back first: a failure must not change the data.
  if (!Succeeded(r) && completion == SQL_COMMIT) SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
  // Back to auto-commit even after a failure, so that no later statement
  // outside a transaction waits for a commit that never comes.
  SQLRETURN back = SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, IntAttr(SQL_AUTOCOMMIT_ON), 0);
  if (!Succeeded(r)) {
    std::string message = std::string("Cannot ") + what + " the transaction on " + where_;
    if (!records.empty()) message += ": " + records.front().message + " (SQLSTATE " + records.front().sqlState + ")";
    throw EDBEngineError(message, std::move(records));
  }
  if (!Succeeded(back))
    ThrowDiagnostics("Cannot switch auto-commit back on for " + where_, SQL_HANDLE_DBC, dbc_);
}

void OdbcConnection::Commit() { EndTransaction(SQL_COMMIT, "commit"); }

void OdbcConnection::Rollback() { EndTransaction(SQL_ROLLBACK, "roll back"); }

void OdbcConnection::AttachCompanyDatabase(const std::string& name) {
  // On a server the company database is a schema (or database) the statements
  // name themselves; only the name's form is checked.
  if (!IsPlainIdentifier(name))
    throw EDatabaseError("company database name is not a plain identifier: '" + name + "'");
}

}  // namespace helmsor::db::odbc

namespace helmsor::db {

std::unique_ptr<BackendConnection> ConnectOdbc(const ConnectionString& cs) {
  OdbcTarget target = MapOdbcConnectionString(cs);
  // The mapped string holds the password: wiped however the connect ends.
  struct Wipe {
    OdbcTarget& t;
    ~Wipe() {
      std::fill(t.connectString.begin(), t.connectString.end(), '\0');
      std::fill(t.password.begin(), t.password.end(), '\0');
    }
  } wipe{target};
  return std::make_unique<odbc::OdbcConnection>(target);
}

}  // namespace helmsor::db
