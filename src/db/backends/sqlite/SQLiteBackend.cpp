// The SQLite backend's entry: reading its connection string keys.
#include "db/backends/sqlite/SQLiteBackend.h"

#include <sqlite3.h>

#include <charconv>

#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor::db::sqlite {

namespace {

// The value of key in capitals when it is one of allowed, else EDatabaseError.
std::string OneOf(const ConnectionString& cs, const std::string& key, const std::string& def,
                  std::initializer_list<const char*> allowed) {
  std::string v = UpperCase(Trim(cs.Get(key, def)));
  for (const char* a : allowed)
    if (v == a) return v;
  std::string list;
  for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
  throw EDatabaseError("SQLite: " + key + " '" + v + "' is not one of " + list);
}

int OpenFlags(const ConnectionString& cs) {
  std::string mode = Trim(cs.Get("Mode"));
  // NOMUTEX leaves the handle without a lock of its own, so two threads must not use one
  // connection at the same time.
  int flags = SQLITE_OPEN_NOMUTEX;
  if (mode.empty() || SameText(mode, "ReadWrite")) return flags | SQLITE_OPEN_READWRITE;
  if (SameText(mode, "Create")) return flags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (SameText(mode, "Read")) return flags | SQLITE_OPEN_READONLY;
  throw EDatabaseError("SQLite: Mode '" + mode + "' is not one of ReadWrite, Create, Read");
}

// A time-out key in milliseconds.
int TimeoutMs(const ConnectionString& cs, const char* key, const char* def) {
  std::string v = Trim(cs.Get(key, def));
  int seconds = -1;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
  if (ec != std::errc() || end != v.data() + v.size() || seconds < 0 || seconds > 86400)
    throw EDatabaseError(std::string("SQLite: ") + key + " '" + v + "' is not a number of seconds from 0 to 86400");
  return seconds * 1000;
}

}  // namespace

Settings ReadSettings(const ConnectionString& cs) {
  Settings s;
  s.file = Trim(cs.Get("Data Source"));
  if (s.file.empty()) throw EDatabaseError("SQLite: the connection string names no Data Source");
  s.openFlags = OpenFlags(cs);
  s.journalMode = OneOf(cs, "Journal Mode", "WAL", {"WAL", "DELETE", "TRUNCATE", "PERSIST", "MEMORY", "OFF"});
  s.synchronous = OneOf(cs, "Synchronous", "FULL", {"FULL", "EXTRA", "NORMAL", "OFF"});
  s.busyTimeoutMs = TimeoutMs(cs, "Busy Timeout", "30");
  s.commandTimeoutMs = TimeoutMs(cs, "Command Timeout", "0");
  s.vfs = Trim(cs.Get("Test VFS"));
  if (!s.vfs.empty() && !s.vfs.starts_with("test-"))
    throw EDatabaseError("SQLite: Test VFS '" + s.vfs + "' is not a test's VFS (its name begins with \"test-\")");
  return s;
}

// The settings are read in full before the connection is constructed, so a bad value raises before
// any file is opened.
std::unique_ptr<BackendConnection> Connect(const ConnectionString& cs) {
  return std::make_unique<SQLiteConnection>(ReadSettings(cs));
}

}  // namespace helmsor::db::sqlite
