/*
 * Wraps sqlite3 calls so that a failure becomes a BenchError with the file name and SQLite's
 * message. Db runs whole scripts through Exec, while Stmt keeps one prepared statement for
 * repeated use: bind, then Run, or Step followed by Reset. A Stmt refers to its Db for error
 * reports, so the Db must outlive it.
 */
#include "Sqlite.h"

#include <fstream>
#include <sstream>

namespace vchx {

Db::Db(const std::string& file, int flags) : file_(file) {
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) Fail("opening");
  // Waits up to 30 seconds for another connection's lock before reporting busy.
  sqlite3_busy_timeout(db_, 30000);
}

Db::~Db() { sqlite3_close_v2(db_); }

void Db::Fail(const std::string& what) const {
  throw BenchError(file_ + ": " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
}

void Db::Exec(const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    // The text is copied before sqlite3_free releases it.
    std::string msg = err ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw BenchError(file_ + ": " + msg + " in: " + sql.substr(0, 200));
  }
}

int64_t Db::Count(const std::string& sql) {
  Stmt st(*this, sql);
  if (!st.Step()) throw BenchError(file_ + ": no row from: " + sql);
  return sqlite3_column_int64(st.handle(), 0);
}

Stmt::Stmt(Db& db, const std::string& sql) : db_(db), sql_(sql) {
  if (sqlite3_prepare_v3(db.handle(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
    db.Fail("preparing " + sql);
}

Stmt::~Stmt() { sqlite3_finalize(st_); }

Stmt& Stmt::Bind(int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go away before the
  // step.
  if (sqlite3_bind_text(st_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    db_.Fail("binding " + sql_);
  return *this;
}

bool Stmt::Step() {
  int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.Fail("running " + sql_);
}

void Stmt::Run() {
  while (Step()) {
  }
  Reset();
}

// Bindings are cleared as well, so every parameter must be bound again before the next use; an
// unbound one counts as NULL.
void Stmt::Reset() {
  sqlite3_reset(st_);
  sqlite3_clear_bindings(st_);
}

std::string Stmt::Text(int col) const {
  const unsigned char* t = sqlite3_column_text(st_, col);
  // A NULL column reads as an empty string.
  return t ? reinterpret_cast<const char*>(t) : "";
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BenchError("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace vchx
