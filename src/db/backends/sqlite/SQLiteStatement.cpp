// One compiled SQLite statement: binding, stepping, reading the rows.
#include <sqlite3.h>

#include <cstdio>

#include "db/backends/sqlite/SQLiteBackend.h"
#include "helmsor/Exceptions.h"
#include "platform/values/DateTime.h"

namespace helmsor::db::sqlite {

namespace {

// Resets the statement and drops its values when a run ends, however it ends,
// so the statement holds no lock and no stale value while it waits in the cache.
struct ResetOnExit {
  sqlite3_stmt* st;
  ~ResetOnExit() {
    sqlite3_reset(st);
    // A reset alone keeps the bound values. After this each parameter is NULL, so a caller must
    // bind them all again before the next run.
    sqlite3_clear_bindings(st);
  }
};

}  // namespace

std::string FormatDateTime(double dt) { return FormatIsoDateTime(dt, ' '); }

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(stmt_); }

// SQLite answers the highest parameter number rather than a count of markers: a statement whose
// only marker is ?5 gives 5.
int SQLiteStatement::ParamCount() const { return sqlite3_bind_parameter_count(stmt_); }

void SQLiteStatement::Bind(int index, const Variant& value) {
  int i = index + 1;
  int rc = SQLITE_OK;
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
      rc = sqlite3_bind_null(stmt_, i);
      break;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte:
    case VarType::Boolean:
      rc = sqlite3_bind_int64(stmt_, i, value.AsInt());
      break;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
      rc = sqlite3_bind_double(stmt_, i, value.AsFloat());
      break;
    case VarType::Date:
      return BindText(index, FormatDateTime(value.AsDateTime()));
    case VarType::String:
      return BindText(index, *value.TextPtr());
    case VarType::WideString:
      return BindText(index, value.AsString());
    case VarType::Dispatch:
    case VarType::Array:
      throw EDatabaseError(std::string("SQLite: a value of type ") + VarTypeName(value.Type()) +
                           " cannot be bound to parameter " + std::to_string(i) + " of: " +
                           SqlForMessage(sqlite3_sql(stmt_)));
  }
  if (rc != SQLITE_OK) FailBinding(rc, index);
}

void SQLiteStatement::FailBinding(int rc, int index) const {
  ThrowError(db_, rc, "binding parameter " + std::to_string(index + 1) + " of: " + SqlForMessage(sqlite3_sql(stmt_)));
}

// The statement keeps the text itself until the parameter is bound again, so
// SQLite need not copy it.
void SQLiteStatement::BindText(int index, std::string_view value) {
  if (texts_.empty()) texts_.resize(static_cast<size_t>(ParamCount()));
  int rc = SQLITE_RANGE;
  if (index >= 0 && static_cast<size_t>(index) < texts_.size()) {
    std::string& text = texts_[static_cast<size_t>(index)];
    text.assign(value);
    rc = sqlite3_bind_text64(stmt_, index + 1, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) FailBinding(rc, index);
}

// The caller's text is bound where it is; the run's reset clears the
// binding, so the statement keeps no pointer to it once it has run.
void SQLiteStatement::BindHeldText(int index, std::string_view value) {
  int rc = sqlite3_bind_text64(stmt_, index + 1, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc != SQLITE_OK) FailBinding(rc, index);
}

void SQLiteStatement::Fail(int rc, const StatementClock::Running& running) const {
  // Extended result codes carry the primary code in their low byte, hence the mask. An interrupt
  // without an expired deadline is reported as an ordinary engine error.
  if ((rc & 0xff) == SQLITE_INTERRUPT && running.Expired())
    throw EDBEngineError("SQLite: the statement ran longer than the command time-out of " +
                             std::to_string(clock_->TimeoutMs() / 1000) + " s in: " + SqlForMessage(sqlite3_sql(stmt_)),
                         {{.code = rc, .sqlState = "", .message = "command time-out"}});
  ThrowError(db_, rc, SqlForMessage(sqlite3_sql(stmt_)));
}

std::unique_ptr<RowSet> SQLiteStatement::Query(std::unique_ptr<RowSet> into) {
  ResetOnExit reset{stmt_};
  int cols = sqlite3_column_count(stmt_);
  if (cols == 0) throw EDatabaseError("SQLite: the statement returns no row set: " + SqlForMessage(sqlite3_sql(stmt_)));
  std::unique_ptr<RowSet> rows = into ? std::move(into) : std::make_unique<RowSet>(std::vector<std::string>{});
  rows->Restart(cols);
  for (int c = 0; c < cols; ++c) {
    const char* n = sqlite3_column_name(stmt_, c);
    rows->SetColumnName(c, n ? n : "");
  }
  rows->ColumnsNamed();
  StatementClock::Running running(clock_);
  int rc;
  // The result's columns the row set keeps, in order.
  kept_.clear();
  for (int c = 0; c < cols; ++c)
    if (rows->Keeps(c)) kept_.push_back(c);
  // Each cell is read through its value, once: the column functions would
  // look the column up again for its type, its text and its length. The
  // value is the engine's own, read before the next step on this thread
  // (the connection is used by one thread at a time).
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
    rows->BeginRow();
    for (int c : kept_) {
      sqlite3_value* v = sqlite3_column_value(stmt_, c);
      switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
          rows->AddInteger(sqlite3_value_int64(v));
          break;
        case SQLITE_FLOAT:
          rows->AddFloat(sqlite3_value_double(v));
          break;
        case SQLITE_NULL:
          rows->AddNull();
          break;
        case SQLITE_BLOB: {
          const void* b = sqlite3_value_blob(v);
          rows->AddText(std::string_view(static_cast<const char*>(b), sqlite3_value_bytes(v)));
          break;
        }
        default: {
          const unsigned char* t = sqlite3_value_text(v);
          rows->AddText(std::string_view(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v)));
        }
      }
    }
  }
  if (rc != SQLITE_DONE) Fail(rc, running);
  return rows;
}

void SQLiteStatement::RunToEnd() {
  ResetOnExit reset{stmt_};
  StatementClock::Running running(clock_);
  int rc;
  while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) Fail(rc, running);
}

int64_t SQLiteStatement::Execute() {
  sqlite3_int64 before = sqlite3_total_changes64(db_);
  RunToEnd();
  // Rows of this statement itself (not of triggers); 0 for statements that change none.
  return sqlite3_total_changes64(db_) != before ? sqlite3_changes64(db_) : 0;
}

// SQLite has nothing to send later: the statement runs now, uncounted.
void SQLiteStatement::ExecuteLater(const std::string& who) {
  (void)who;
  RunToEnd();
}

}  // namespace helmsor::db::sqlite
