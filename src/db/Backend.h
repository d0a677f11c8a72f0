// The boundary between the database components and a database engine.
//
// A backend turns a connection string into a BackendConnection. Statements
// come with positional '?' parameters (the components rewrite ":name").
// Everything the engine refuses raises EDBEngineError with its native
// error records; a message names the statement's first words or the
// database, never a password.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "db/ConnectionString.h"
#include "db/RowSet.h"
#include "helmsor/Variant.h"

namespace helmsor::db {

class BackendStatement {
 public:
  virtual ~BackendStatement() = default;
  virtual int ParamCount() const = 0;
  // index from 0. Integer kinds bind as integers, float kinds as doubles,
  // Date as the engine's date-time, Null and Empty-as-null as SQL NULL, the
  // rest as text.
  virtual void Bind(int index, const Variant& value) = 0;
  // Binds a text, as Bind does a String variant.
  virtual void BindText(int index, std::string_view text) { Bind(index, Variant(std::string(text))); }
  // Binds a text that the caller keeps, unchanged, until the statement has
  // run (a query's own values): the backend may use it where it is instead
  // of copying it. Bound the same as BindText.
  virtual void BindHeldText(int index, std::string_view text) { BindText(index, text); }
  // Runs the statement and reads every row, into the row set given (its rows
  // dropped, its storage kept, so a statement run for every row allocates
  // nothing new) or a new one. A run leaves the statement reset and its
  // values cleared, ready for the next binding.
  virtual std::unique_ptr<RowSet> Query(std::unique_ptr<RowSet> into = nullptr) = 0;
  // Runs a statement without a row set; returns the rows affected.
  virtual int64_t Execute() = 0;
  // Runs a statement whose row count nobody reads. Inside a transaction a
  // backend may hold it and send it with the connection's next statement,
  // SendHeld or commit, saving round trips; its failure is then raised
  // there, naming it as who; a rollback drops it. Leaves the statement as
  // Execute does.
  virtual void ExecuteLater(const std::string& who) {
    (void)who;
    Execute();
  }
};

class BackendConnection {
 public:
  virtual ~BackendConnection() = default;
  virtual std::unique_ptr<BackendStatement> Prepare(const std::string& positionalSql) = 0;
  // One transaction at a time (the components check). A failed Commit leaves
  // no transaction open (the backend rolls back before raising); Rollback
  // after the engine itself ended the transaction does nothing.
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() = 0;
  // Makes the company database named name reachable as "name." in statements.
  // SQLite attaches the file name.db beside the main database; a server
  // backend has nothing to do (the company database is a schema there).
  virtual void AttachCompanyDatabase(const std::string& name) = 0;
  // Sends what ExecuteLater held, raising its failure now.
  virtual void SendHeld() {}
  // True when a bound text means exactly what the same string literal means,
  // so a template's values (db::SqlTemplate) may be bound as parameters and
  // one compiled statement serve every value.
  virtual bool BindsLiteralsAsText() const { return false; }
  // True once the engine can no longer be reached over this connection: the
  // server closed it, the network dropped it, or a call outlasted the
  // command time-out by a grace and was abandoned. Nothing more runs on it;
  // a transaction it had open is the server's to end, and a commit that
  // failed this way may have taken effect or not (it is in doubt). An error
  // the engine answered leaves it false. An embedded engine is never lost.
  virtual bool Lost() const { return false; }
};

// Opens the backend named by the connection string's Provider. Raises
// EDatabaseError for an unknown provider, EDBEngineError when the engine
// refuses.
std::unique_ptr<BackendConnection> ConnectBackend(const ConnectionString& cs);

}  // namespace helmsor::db
