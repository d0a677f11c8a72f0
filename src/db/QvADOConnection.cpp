// TQvADOConnection: the connection component over a backend.
#include <algorithm>

#include "db/NamedErrors.h"
#include "db/QvADO.h"
#include "platform/values/CodePage.h"
#include "platform/values/Text.h"

namespace helmsor {

// Holds one backend connection and the state that ends with it: compiled statements, attached
// company databases and the transaction flag. Queries enter themselves in clients_ and openSets_
// through the Notify calls, which lets Close shut them and take back their statements before the
// backend goes. ExecDirect and ExecLater find their statement in a few recent slots, then in the
// cache, which compiles a text on a miss. Calls that need the backend raise when there is none,
// and most backend calls run through db::Named with the component's name.
TQvADOConnection::TQvADOConnection(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

TQvADOConnection::~TQvADOConnection() {
  Close();
  for (TQvADOQuery* q : std::vector<TQvADOQuery*>(clients_)) q->SetConnection(nullptr);
}

// Backends (file names on this platform) take the connection string as UTF-8.
void TQvADOConnection::SetConnectionString(const std::u16string& cs) { SetConnectionString(WideToUtf8(cs)); }

void TQvADOConnection::SetConnectionString(const std::string& cs) {
  Close();
  connectionString_ = cs;
}

std::u16string TQvADOConnection::ConnectionString() const { return Utf8ToWide(connectionString_); }

void TQvADOConnection::Open() {
  if (backend_) return;
  db::Named(Name(), [&] {
    if (Trim(connectionString_).empty()) throw EDatabaseError("the connection string is empty");
    // When parsing or connecting raises, backend_ stays null, so Connected remains false and Open
    // can be tried again.
    backend_ = db::ConnectBackend(db::ConnectionString::Parse(connectionString_));
  });
}

void TQvADOConnection::Close() {
  if (!backend_) return;
  // Walks a copy, because NotifyClosed erases from openSets_ and would invalidate the loop's
  // iterators.
  for (TQvADOQuery* q : std::vector<TQvADOQuery*>(openSets_)) q->Close();
  if (inTransaction_) {
    inTransaction_ = false;
    // Closing the engine's handle ends the transaction anyway; a failure of
    // the explicit rollback changes nothing for the caller.
    try {
      backend_->Rollback();
    } catch (const EDatabaseError&) {
    }
  }
  // Queries share ownership of their statements, so clearing the cache alone would keep some
  // alive; both go before the backend they were compiled on.
  for (TQvADOQuery* q : clients_) q->ForgetStatement();
  ForgetStatements();
  attached_.clear();
  backend_.reset();
}

void TQvADOConnection::Reconnect() {
  // The queries hold their rows themselves: only the compiled statements
  // belong to the old connection.
  inTransaction_ = false;
  for (TQvADOQuery* q : clients_) q->ForgetStatement();
  ForgetStatements();
  std::vector<std::string> attached;
  // Leaves attached_ empty; otherwise AttachCompanyDatabase would find each name and return
  // without attaching it to the new backend.
  attached.swap(attached_);
  // Open returns at once while backend_ is set, so the old one must go first.
  backend_.reset();
  try {
    Open();
    for (const std::string& name : attached) AttachCompanyDatabase(name);
  } catch (...) {
    // Matters when Open succeeded but an attach failed: the new connection is closed, and the open
    // queries with it. After a failed Open there is no backend and Close does nothing.
    Close();
    throw;
  }
}

void TQvADOConnection::RequireConnected(const char* what) const {
  if (!backend_) throw EDatabaseError(Name() + ": " + what + " needs an open connection");
}

void TQvADOConnection::StartTransaction() {
  RequireConnected("StartTransaction");
  if (inTransaction_) throw EDatabaseError(Name() + ": a transaction is already active");
  db::Named(Name(), [&] { backend_->Begin(); });
  // Set only after Begin succeeded, so a failed start leaves no transaction to end.
  inTransaction_ = true;
}

void TQvADOConnection::Commit() {
  RequireConnected("Commit");
  if (!inTransaction_) throw EDatabaseError(Name() + ": Commit without an active transaction");
  inTransaction_ = false;  // the backend leaves none open, even when the commit fails
  db::Named(Name(), [&] { backend_->Commit(); });
}

void TQvADOConnection::Rollback() {
  RequireConnected("Rollback");
  if (!inTransaction_) throw EDatabaseError(Name() + ": Rollback without an active transaction");
  inTransaction_ = false;
  db::Named(Name(), [&] { backend_->Rollback(); });
}

void TQvADOConnection::ForgetStatements() {
  for (DirectEntry& e : direct_) e = {};
  statements_.clear();
}

db::BackendStatement* TQvADOConnection::DirectStatement(const std::string& sql) {
  for (const DirectEntry& e : direct_)
    if (e.statement && e.sql == sql) return e.statement.get();
  // The slots are overwritten in turn: with four of them, the fifth new text (4 % 4 = 0) replaces
  // the first.
  DirectEntry& e = direct_[directNext_++ % direct_.size()];
  // Fetched before the slot's text changes: if compiling raises, the slot still pairs its old text
  // with its old statement. The slot's share also keeps the returned pointer valid after the cache
  // drops the entry.
  e.statement = CachedStatement(sql);
  e.sql = sql;
  return e.statement.get();
}

void TQvADOConnection::ExecDirect(const std::string& sql) {
  RequireConnected("ExecDirect");
  db::BackendStatement* st = DirectStatement(sql);
  db::Named(Name(), [&] { st->Execute(); });
}

void TQvADOConnection::ExecLater(const std::string& sql) {
  RequireConnected("ExecLater");
  db::BackendStatement* st = DirectStatement(sql);
  db::Named(Name(), [&] { st->ExecuteLater(""); });
}

void TQvADOConnection::SendHeld() {
  RequireConnected("SendHeld");
  db::Named(Name(), [&] { backend_->SendHeld(); });
}

void TQvADOConnection::AttachCompanyDatabase(const std::string& name) {
  RequireConnected("AttachCompanyDatabase");
  // Asked again for every statement with the placeholder: a name already
  // attached passed the check below when it was attached.
  for (const auto& a : attached_)
    if (SameText(a, name)) return;
  if (!IsPlainIdentifier(name))
    throw EDatabaseError(Name() + ": '" + name + "' is no company database name (letters, digits, underscores)");
  if (inTransaction_)
    throw EDatabaseError(Name() + ": company database " + name + " cannot be attached inside a transaction");
  db::Named(Name(), [&] { backend_->AttachCompanyDatabase(name); });
  // Recorded only after success, so a failed attach is tried again on the next call.
  attached_.push_back(name);
}

std::shared_ptr<db::BackendStatement> TQvADOConnection::CachedStatement(const std::string& positionalSql) {
  RequireConnected("a statement");
  auto it = statements_.find(positionalSql);
  if (it == statements_.end()) {
    // Compiled before making room, so a text that fails to compile pushes nothing out.
    std::shared_ptr<db::BackendStatement> statement = db::Named(Name(), [&] { return backend_->Prepare(positionalSql); });
    if (statements_.size() >= kStatementCacheSize) {
      // The smallest lastUse is the least recently used: of 5, 9 and 7, the entry with 5 goes. The
      // scan runs only on a miss with a full cache.
      auto oldest = std::min_element(statements_.begin(), statements_.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      });
      statements_.erase(oldest);
    }
    it = statements_.emplace(positionalSql, CachedEntry{std::move(statement), 0}).first;
  }
  it->second.lastUse = ++useTick_;
  return it->second.statement;
}

db::BackendConnection& TQvADOConnection::Backend() {
  RequireConnected("Backend");
  return *backend_;
}

void TQvADOConnection::NotifyOpened(TQvADOQuery* q) {
  if (std::find(openSets_.begin(), openSets_.end(), q) == openSets_.end()) openSets_.push_back(q);
}

void TQvADOConnection::NotifyClosed(TQvADOQuery* q) { std::erase(openSets_, q); }

void TQvADOConnection::NotifyAttached(TQvADOQuery* q) {
  if (std::find(clients_.begin(), clients_.end(), q) == clients_.end()) clients_.push_back(q);
}

void TQvADOConnection::NotifyDetached(TQvADOQuery* q) {
  std::erase(clients_, q);
  // A query may detach while still listed as open; a pointer left here would be followed by the
  // next Close.
  std::erase(openSets_, q);
}

}  // namespace helmsor
