// Statements sent together: on a driver that sends a text of several
// statements in one round trip (PostgreSQL's), the statements whose row count
// nobody reads wait for the next statement or the commit and go with it.
//
// PostgreSQL's driver sends a prepared statement alone, by the extended
// protocol, and its BEGIN on a round trip of its own before the first one; a
// text of several statements goes by the simple protocol, its values put in
// as literals by the driver, BEGIN in front when it opens the transaction.
// So a voucher is the check (with the BEGIN, or the last voucher's release and
// its own savepoint, before it), its changes together, and at K=1 the
// commit. A failure of any statement of a batch fails the batch: the server
// runs none after it, and the message names them all.
#include "db/backends/odbc/OdbcHandles.h"

namespace helmsor::db::odbc {

bool BindParams(SQLHSTMT stmt, std::vector<OdbcParam>& params, size_t* failed) {
  for (size_t i = 0; i < params.size(); ++i) {
    OdbcParam& p = params[i];
    SQLPOINTER data = nullptr;
    SQLLEN length = 0;
    switch (p.cType) {
      case SQL_C_SBIGINT: data = &p.integer; break;
      case SQL_C_DOUBLE: data = &p.real; break;
      case SQL_C_TYPE_TIMESTAMP: data = &p.stamp; length = sizeof p.stamp; break;
      default: data = p.text.data(); length = p.indicator > 0 ? p.indicator : 0; break;
    }
    SQLRETURN r = SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.cType, p.sqlType,
                                   p.size, p.digits, data, length, &p.indicator);
    if (!Succeeded(r)) {
      *failed = i;
      return false;
    }
  }
  return true;
}

void HeldStatements::Add(const std::u16string& sql, const std::vector<OdbcParam>& values, const std::string& head) {
  text += sql;
  text += u"; ";
  params.insert(params.end(), values.begin(), values.end());
  // The heads' strings are kept from one batch to the next.
  if (count < heads.size())
    heads[count].assign(head);
  else
    heads.push_back(head);
  ++count;
}

std::u16string HeldStatements::Before(const std::u16string& sql) const {
  // A lone statement would go by the extended protocol, where BEGIN takes a
  // round trip of its own and the server cannot type an EXECUTE's values:
  // it goes as a batch of an empty one and itself.
  const size_t statements = count + (sql.empty() ? 0 : 1);
  return (statements == 1 ? u";" : u"") + text + sql;
}

std::string HeldStatements::Heads(const std::string& last) const {
  std::string all;
  for (size_t i = 0; i < count; ++i) all += (all.empty() ? "" : ", ") + heads[i];
  if (all.empty()) return last;
  return last.empty() ? all : all + ", " + last;
}

void HeldStatements::Clear() {
  text.clear();
  params.clear();
  count = 0;
  beginDue = false;
}

void OdbcConnection::SendHeld(const char* tail) {
  if (held_.count == 0) return;
  const bool committing = tail != nullptr;
  std::u16string text = held_.Before(committing ? ToDriverText(tail) : u"");
  // What went is named only when it failed; the held statements are gone
  // however the batch ends.
  std::vector<OdbcParam> params = std::move(held_.params);
  HeldStatements::ClearOnExit clearHeld{held_};
  auto heads = [&] { return held_.Heads(committing ? tail : ""); };
  if (sendStmt_ == SQL_NULL_HANDLE && !sendStmt_.Allocate(dbc_))
    ThrowDiagnostics("Cannot allocate a statement for " + heads(), SQL_HANDLE_DBC, dbc_);
  size_t failed = 0;
  SQLRETURN r = SQL_ERROR;
  {
    Watchdog::Call watched(watchdog_);
    if (BindParams(sendStmt_, params, &failed))
      r = SQLExecDirectW(sendStmt_, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  }
  std::vector<EDBEngineError::NativeError> records;
  if (!Succeeded(r) && r != SQL_NO_DATA) records = Diagnostics(SQL_HANDLE_STMT, sendStmt_);
  SQLFreeStmt(sendStmt_, SQL_CLOSE);
  SQLFreeStmt(sendStmt_, SQL_RESET_PARAMS);
  if (records.empty() && (Succeeded(r) || r == SQL_NO_DATA)) return;
  NoteFailure(records);
  std::string message = committing ? "Cannot commit the transaction on " + where_ + ": " : std::string();
  if (committing && Lost()) message += "the connection is lost: ";
  message += "Statement failed: " + heads();
  if (!records.empty()) message += ": " + records.front().message + " (SQLSTATE " + records.front().sqlState + ")";
  if (committing) {
    // As a failed commit: nothing more goes to a server that is gone;
    // otherwise the transaction is rolled back and auto-commit switched back.
    if (!Lost()) {
      SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
      SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }
    inTransaction_ = false;
  }
  throw EDBEngineError(message, std::move(records));
}

std::u16string OdbcConnection::ServerPrepared(const std::u16string& text, size_t params, std::u16string* prepare) {
  auto known = prepared_.find(text);
  std::u16string name;
  if (known != prepared_.end()) {
    name = known->second;
  } else {
    // A bound on the names a connection keeps: texts made anew for every
    // row would otherwise pile up on the server.
    if (prepared_.size() >= kMaxPrepared) return {};
    name = ToDriverText("helmsor_held_" + std::to_string(++preparedNames_));
    // '?' outside quotes becomes $1, $2, ...
    std::u16string positional;
    char16_t quote = 0;
    int n = 0;
    for (char16_t c : text) {
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == u'\'' || c == u'"') {
        quote = c;
      } else if (c == u'?') {
        positional += ToDriverText("$" + std::to_string(++n));
        continue;
      }
      positional += c;
    }
    *prepare = u"PREPARE " + name + u" AS " + positional;
    prepared_.emplace(text, name);
  }
  std::u16string form = u"EXECUTE " + name + u"(";
  for (size_t i = 0; i < params; ++i) form += i ? u", ?" : u"?";
  return form + u")";
}

bool OdbcConnection::Send(const std::u16string& text, const std::string& what,
                          std::vector<EDBEngineError::NativeError>* records) {
  if (sendStmt_ == SQL_NULL_HANDLE && !sendStmt_.Allocate(dbc_))
    ThrowDiagnostics("Cannot allocate a statement for " + what, SQL_HANDLE_DBC, dbc_);
  std::u16string copy = text;
  SQLRETURN r = SQLExecDirectW(sendStmt_, reinterpret_cast<SQLWCHAR*>(copy.data()), static_cast<SQLINTEGER>(copy.size()));
  if (!Succeeded(r) && r != SQL_NO_DATA) *records = Diagnostics(SQL_HANDLE_STMT, sendStmt_);
  SQLFreeStmt(sendStmt_, SQL_CLOSE);
  if (records->empty() && (Succeeded(r) || r == SQL_NO_DATA)) return true;
  NoteFailure(*records);
  return false;
}

void OdbcConnection::SendNow(const std::u16string& text, const std::string& what) {
  std::vector<EDBEngineError::NativeError> records;
  if (!Send(text, what, &records)) ThrowRecords("Cannot prepare " + what, std::move(records));
}

bool OdbcConnection::PrepareOnServer(const std::u16string& prepare, const std::string& what) {
  // A refused PREPARE would abort the transaction: it goes under a savepoint
  // of its own, rolled back to when the server refuses. The plain text may
  // still run where the PREPARE cannot, as when the server cannot tell a
  // parameter's type without the literal the driver puts in its place.
  std::vector<EDBEngineError::NativeError> records, undone;
  if (Send(u"SAVEPOINT HELMSOR_PREPARE; " + prepare + u"; RELEASE SAVEPOINT HELMSOR_PREPARE", what, &records))
    return true;
  if (!Lost() && Send(u"ROLLBACK TO SAVEPOINT HELMSOR_PREPARE; RELEASE SAVEPOINT HELMSOR_PREPARE", what, &undone))
    return false;
  ThrowRecords("Cannot prepare " + what, std::move(records));
}

const std::u16string& OdbcStatement::BatchForm(const std::string& named) {
  // A statement with values is prepared on the server once (its own round
  // trip) and goes in a batch as its EXECUTE: the batch then costs the server
  // no parse and plan of it per run, as the prepared statement alone did not.
  if (!params_.empty() && executeForm_.empty() && !textOnly_) {
    std::u16string prepare;
    executeForm_ = connection_.ServerPrepared(text_, params_.size(), &prepare);
    if (!prepare.empty()) {
      Watchdog::Call watched(connection_.CallWatch());
      bool prepared = false;
      try {
        prepared = connection_.PrepareOnServer(prepare, named);
      } catch (...) {
        connection_.ForgetPrepared(text_);
        executeForm_.clear();
        throw;
      }
      if (!prepared) {
        connection_.ForgetPrepared(text_);
        executeForm_.clear();
        textOnly_ = true;
      }
    }
  }
  return executeForm_.empty() ? text_ : executeForm_;
}

void OdbcStatement::ExecuteLater(const std::string& who) {
  if (!connection_.Holds()) {
    Execute();
    return;
  }
  // The same component holds the statement every time: its name is made once.
  if (named_.empty() || who != namedBy_) {
    namedBy_ = who;
    named_ = who.empty() ? head_ : who + " (" + head_ + ")";
  }
  connection_.Held().Add(BatchForm(named_), params_, named_);
  for (Param& p : params_) p = Param{};
}

SQLHSTMT OdbcStatement::RunBatch() {
  HeldStatements& held = connection_.Held();
  // The statement after the held ones (a voucher's check) is prepared on
  // the server once as well.
  std::u16string text = held.Before(BatchForm(head_));
  ranPrepared_ = !executeForm_.empty();
  batchParams_ = std::move(held.params);
  batchParams_.insert(batchParams_.end(), params_.begin(), params_.end());
  // Named only when it failed; the held statements are gone however it ends.
  HeldStatements::ClearOnExit clearHeld{held};
  auto heads = [&] { return held.Heads(head_); };
  if (batch_ == SQL_NULL_HANDLE && !batch_.Allocate(connection_.Dbc()))
    ThrowDiagnostics("Cannot allocate a statement for " + heads(), SQL_HANDLE_DBC, connection_.Dbc());
  SQLFreeStmt(batch_, SQL_RESET_PARAMS);
  size_t failed = 0;
  if (!BindParams(batch_, batchParams_, &failed))
    FailOn(batch_, "Cannot bind parameter " + std::to_string(failed + 1) + " of " + heads());
  SQLRETURN r = SQLExecDirectW(batch_, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
  if (!Succeeded(r) && r != SQL_NO_DATA) FailOn(batch_, "Statement failed: " + heads());
  return batch_;
}

}  // namespace helmsor::db::odbc
