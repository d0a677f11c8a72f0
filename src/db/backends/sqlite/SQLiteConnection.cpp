// One SQLite database handle: settings, transactions, company databases.
#include <sqlite3.h>

#include <filesystem>
#include <memory>

#include "db/backends/sqlite/SQLiteBackend.h"
#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor::db::sqlite {

namespace {

std::string Quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

// A statement of this file's own, finalized however its use ends.
struct Finalize {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using OwnedStatement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Prepares sql; raises what the engine says.
OwnedStatement PrepareOwn(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  OwnedStatement owned(st);
  if (rc != SQLITE_OK) ThrowError(db, rc, sql);
  return owned;
}

// The database handle while the constructor sets it up: closed again unless
// released at the end.
struct Close {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// True when the text holds nothing but blanks, semicolons and comments.
bool OnlyFiller(sqlite3* db, const char* tail) {
  while (*tail) {
    sqlite3_stmt* extra = nullptr;
    const char* next = nullptr;
    if (sqlite3_prepare_v2(db, tail, -1, &extra, &next) != SQLITE_OK) return false;
    if (extra) {
      sqlite3_finalize(extra);
      return false;
    }
    if (next == tail) break;
    tail = next;
  }
  return true;
}

}  // namespace

SQLiteConnection::SQLiteConnection(const Settings& s) : settings_(s) {
  int rc = sqlite3_open_v2(s.file.c_str(), &db_, s.openFlags, s.vfs.empty() ? nullptr : s.vfs.c_str());
  std::unique_ptr<sqlite3, Close> setUp(db_);
  if (rc != SQLITE_OK) ThrowError(db_, rc, "opening database file " + s.file);
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, s.busyTimeoutMs);
  clock_ = std::make_unique<StatementClock>(s.commandTimeoutMs);
  clock_->Install(db_);
  ApplySchemaSettings("main", s.file);
  setUp.release();
}

SQLiteConnection::~SQLiteConnection() {
  sqlite3_finalize(begin_);
  sqlite3_finalize(commit_);
  sqlite3_finalize(rollback_);
  for (CompanyLock& lock : companyLocks_) sqlite3_finalize(lock.statement);
  // An open transaction ends with a rollback when the handle closes.
  sqlite3_close_v2(db_);
}

void SQLiteConnection::RunTransactionStatement(sqlite3_stmt*& statement, const char* sql) {
  if (!statement) {
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) ThrowError(db_, rc, sql);
  }
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) {
    sqlite3_reset(statement);
    return;
  }
  try {
    ThrowError(db_, rc, sql);
  } catch (...) {
    sqlite3_reset(statement);
    throw;
  }
}

std::string SQLiteConnection::Run(const std::string& sql) {
  OwnedStatement st = PrepareOwn(db_, sql);
  std::string first;
  bool haveFirst = false;
  int rc;
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    if (!haveFirst && sqlite3_column_count(st.get()) > 0) {
      const unsigned char* t = sqlite3_column_text(st.get(), 0);
      if (t) first = reinterpret_cast<const char*>(t);
      haveFirst = true;
    }
  }
  if (rc != SQLITE_DONE) ThrowError(db_, rc, sql);
  return first;
}

void SQLiteConnection::ApplySchemaSettings(const std::string& schema, const std::string& file) {
  const std::string pragma = "PRAGMA " + Quoted(schema) + ".journal_mode=" + settings_.journalMode;
  std::string mode = Run(pragma);
  const char* name = sqlite3_db_filename(db_, schema.c_str());
  bool onDisk = name && *name && !sqlite3_db_readonly(db_, schema.c_str());
  // Switching the journal mode needs the file to itself; the busy handler
  // does not wait for that, so another process opening the same new file at
  // this moment makes the switch answer the old mode. Wait for it as for any
  // lock, within the busy timeout.
  for (int waited = 0; onDisk && !SameText(mode, settings_.journalMode) && waited < settings_.busyTimeoutMs;
       waited += 10) {
    sqlite3_sleep(10);
    mode = Run(pragma);
  }
  if (onDisk && !SameText(mode, settings_.journalMode))
    throw EDatabaseError("SQLite: journal mode " + settings_.journalMode + " could not be set on " + file +
                         " (it stays " + mode + ")");
  Run("PRAGMA " + Quoted(schema) + ".synchronous=" + settings_.synchronous);
}

std::unique_ptr<BackendStatement> SQLiteConnection::Prepare(const std::string& positionalSql) {
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, positionalSql.c_str(), static_cast<int>(positionalSql.size()),
                              SQLITE_PREPARE_PERSISTENT, &st, &tail);
  if (rc != SQLITE_OK) ThrowError(db_, rc, SqlForMessage(positionalSql));
  if (!st) throw EDatabaseError("SQLite: the statement is empty: " + SqlForMessage(positionalSql));
  auto statement = std::make_unique<SQLiteStatement>(db_, st, clock_.get());
  if (!OnlyFiller(db_, tail))
    throw EDatabaseError("SQLite: more than one statement in: " + SqlForMessage(positionalSql));
  return statement;
}

// With company databases attached, only they are write-locked at the start:
// the main database is left to the statements that use it, so a run does not
// take the main database's locks for units that write the company alone. A
// company database without a table (nothing to name) locks everything.
void SQLiteConnection::Begin() {
  if (companyLocks_.empty()) {
    RunTransactionStatement(begin_, "BEGIN IMMEDIATE");
    return;
  }
  RunTransactionStatement(begin_, "BEGIN");
  try {
    for (CompanyLock& lock : companyLocks_) RunTransactionStatement(lock.statement, lock.sql.c_str());
  } catch (...) {
    Rollback();
    throw;
  }
}

void SQLiteConnection::Commit() {
  try {
    RunTransactionStatement(commit_, "COMMIT");
  } catch (...) {
    // Leave no transaction open behind a failed commit.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void SQLiteConnection::Rollback() {
  // The engine may already have rolled back after an I/O or full-disk error.
  if (sqlite3_get_autocommit(db_)) return;
  RunTransactionStatement(rollback_, "ROLLBACK");
}

std::string CompanyDatabaseFile(const std::string& mainFile, const std::string& name) {
  return (std::filesystem::path(mainFile).parent_path() / (name + ".db")).string();
}

void SQLiteConnection::AttachCompanyDatabase(const std::string& name) {
  if (!IsPlainIdentifier(name))
    throw EDatabaseError("SQLite: '" + name + "' is no company database name (letters, digits, underscores)");
  for (const auto& a : attached_)
    if (SameText(a, name)) return;
  if (!sqlite3_get_autocommit(db_))
    throw EDatabaseError("SQLite: company database " + name + " cannot be attached inside a transaction");
  const char* main = sqlite3_db_filename(db_, "main");
  std::string file = CompanyDatabaseFile(main && *main ? main : settings_.file, name);

  {
    OwnedStatement attach = PrepareOwn(db_, "ATTACH DATABASE ?1 AS " + Quoted(name));
    sqlite3_bind_text(attach.get(), 1, file.c_str(), static_cast<int>(file.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(attach.get());
    if (rc != SQLITE_DONE) ThrowError(db_, rc, "attaching company database file " + file);
  }
  try {
    ApplySchemaSettings(name, file);
  } catch (...) {
    sqlite3_exec(db_, ("DETACH DATABASE " + Quoted(name)).c_str(), nullptr, nullptr, nullptr);
    throw;
  }
  attached_.push_back(name);
  // A BEGIN prepared before the attachment would not lock the new database.
  for (sqlite3_stmt** st : {&begin_, &commit_, &rollback_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  AddCompanyLock(name);
}

// The write lock of one company database: a DELETE that matches no row takes
// it (waiting for it through the busy handler, as BEGIN IMMEDIATE does) and
// changes nothing. Any ordinary table of the schema serves.
void SQLiteConnection::AddCompanyLock(const std::string& name) {
  std::string table;
  {
    OwnedStatement first = PrepareOwn(db_, "SELECT name FROM " + Quoted(name) +
                                               ".sqlite_schema WHERE type='table' AND name NOT LIKE 'sqlite!_%' "
                                               "ESCAPE '!' AND sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY name LIMIT 1");
    if (sqlite3_step(first.get()) == SQLITE_ROW)
      table = reinterpret_cast<const char*>(sqlite3_column_text(first.get(), 0));
  }
  if (table.empty() || !companyLocksUsable_) {
    // Nothing to name: every BEGIN locks every database, as it always did.
    companyLocksUsable_ = false;
    for (CompanyLock& lock : companyLocks_) sqlite3_finalize(lock.statement);
    companyLocks_.clear();
    return;
  }
  companyLocks_.push_back({"DELETE FROM " + Quoted(name) + "." + Quoted(table) + " WHERE 0", nullptr});
}

}  // namespace helmsor::db::sqlite
