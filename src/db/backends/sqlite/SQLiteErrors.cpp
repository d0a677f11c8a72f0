// SQLite failures as EDBEngineError.
#include <sqlite3.h>

#include <cstring>

#include "db/backends/sqlite/SQLiteBackend.h"
#include "helmsor/Exceptions.h"

namespace helmsor::db::sqlite {

void ThrowError(sqlite3* db, int rc, const std::string& what) {
  int extended = rc;
  std::string text = sqlite3_errstr(rc);
  if (db) {
    // The handle's own record is the more precise one when it is about this failure.
    int last = sqlite3_extended_errcode(db);
    if ((last & 0xff) == (rc & 0xff)) {
      extended = last;
      text = sqlite3_errmsg(db);
    }
    // A file the engine cannot open or read says why in the system's words
    // ("unable to open database file: Permission denied"), not only by its code.
    const int primary = rc & 0xff;
    if (int err = sqlite3_system_errno(db); err != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR))
      text += std::string(": ") + std::strerror(err);
  }
  EDBEngineError::NativeError native;
  native.code = extended;
  native.message = text;
  throw EDBEngineError("SQLite error " + std::to_string(rc & 0xff) + " (" + text + ") in: " + what, {native});
}

std::string SqlForMessage(const std::string& sql) {
  constexpr size_t kMax = 200;
  if (sql.size() <= kMax) return sql;
  return sql.substr(0, kMax) + " ...";
}

}  // namespace helmsor::db::sqlite
