// TQvADOConnection: the connection component over a backend.
#include <algorithm>

#include "db/NamedErrors.h"
#include "db/QvADO.h"
#include "platform/Text.h"

namespace helmsor {

namespace {

// The connection string travels as UTF-16; backends (file names on Linux)
// take UTF-8.
std::string Utf16ToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;  // a lone surrogate
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool ok = extra >= 0 && i + extra < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      ok = (t & 0xC0) == 0x80;
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace

TQvADOConnection::TQvADOConnection(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

TQvADOConnection::~TQvADOConnection() {
  Close();
  for (TQvADOQuery* q : std::vector<TQvADOQuery*>(clients_)) q->SetConnection(nullptr);
}

void TQvADOConnection::SetConnectionString(const std::u16string& cs) { SetConnectionString(Utf16ToUtf8(cs)); }

void TQvADOConnection::SetConnectionString(const std::string& cs) {
  Close();
  connectionString_ = cs;
}

std::u16string TQvADOConnection::ConnectionString() const { return Utf8ToUtf16(connectionString_); }

void TQvADOConnection::Open() {
  if (backend_) return;
  db::Named(Name(), [&] {
    if (Trim(connectionString_).empty()) throw EDatabaseError("the connection string is empty");
    backend_ = db::ConnectBackend(db::ConnectionString::Parse(connectionString_));
  });
}

void TQvADOConnection::Close() {
  if (!backend_) return;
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
  statements_.clear();
  attached_.clear();
  backend_.reset();
}

void TQvADOConnection::RequireConnected(const char* what) const {
  if (!backend_) throw EDatabaseError(Name() + ": " + what + " needs an open connection");
}

void TQvADOConnection::StartTransaction() {
  RequireConnected("StartTransaction");
  if (inTransaction_) throw EDatabaseError(Name() + ": a transaction is already active");
  db::Named(Name(), [&] { backend_->Begin(); });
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

void TQvADOConnection::AttachCompanyDatabase(const std::string& name) {
  if (!IsPlainIdentifier(name))
    throw EDatabaseError(Name() + ": '" + name + "' is no company database name (letters, digits, underscores)");
  RequireConnected("AttachCompanyDatabase");
  for (const auto& a : attached_)
    if (SameText(a, name)) return;
  if (inTransaction_)
    throw EDatabaseError(Name() + ": company database " + name + " cannot be attached inside a transaction");
  db::Named(Name(), [&] { backend_->AttachCompanyDatabase(name); });
  attached_.push_back(name);
}

db::BackendStatement* TQvADOConnection::CachedStatement(const std::string& positionalSql) {
  RequireConnected("a statement");
  auto it = statements_.find(positionalSql);
  if (it == statements_.end()) {
    auto statement = db::Named(Name(), [&] { return backend_->Prepare(positionalSql); });
    if (statements_.size() >= kStatementCacheSize) {
      auto oldest = std::min_element(statements_.begin(), statements_.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
      });
      statements_.erase(oldest);
    }
    it = statements_.emplace(positionalSql, CachedEntry{std::move(statement), 0}).first;
  }
  it->second.lastUse = ++useTick_;
  return it->second.statement.get();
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
  std::erase(openSets_, q);
}

}  // namespace helmsor
