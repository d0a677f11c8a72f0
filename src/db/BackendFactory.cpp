// Choosing the backend by the connection string's Provider.
#include "db/Backend.h"
#include "db/backends/sqlite/SQLiteBackend.h"
#ifdef HELMSOR_WITH_ODBC
#include "db/backends/odbc/OdbcBackend.h"
#endif
#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor::db {

// The provider is trimmed and compared ignoring case, so "sqlite" selects SQLite too. A missing
// key and a blank value end in the same error, because Get gives an empty text for a key that is
// absent.
std::unique_ptr<BackendConnection> ConnectBackend(const ConnectionString& cs) {
  std::string provider = Trim(cs.Get("Provider"));
  if (provider.empty()) throw EDatabaseError("The connection string names no Provider");
  if (SameText(provider, "SQLite")) return sqlite::Connect(cs);
#ifdef HELMSOR_WITH_ODBC
  if (IsOdbcProvider(provider)) return ConnectOdbc(cs);
#endif
  throw EDatabaseError("Provider '" + provider + "' is not supported");
}

}  // namespace helmsor::db
