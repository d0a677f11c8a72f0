// A prepared statement: binding by variant type, running, reading rows.
#include "db/backends/odbc/OdbcHandles.h"

#include <algorithm>

#include "platform/values/DateTime.h"

namespace helmsor::db::odbc {
namespace {

// Closes the cursor however a run ends, so the statement can run again.
struct CursorGuard {
  SQLHSTMT stmt;
  // SQL_CLOSE drops pending rows but keeps the prepared statement and the parameter bindings, and
  // does no harm when no cursor is open. When a run raises, this happens after ThrowDiagnostics
  // has read the records, which the call would otherwise discard.
  ~CursorGuard() { SQLFreeStmt(stmt, SQL_CLOSE); }
};

}  // namespace

OdbcStatement::OdbcStatement(OdbcConnection& connection, SQLHDBC dbc, const std::string& sql, long queryTimeout)
    : connection_(connection), head_(StatementHead(sql)) {
  if (!stmt_.Allocate(dbc))
    ThrowDiagnostics("Cannot allocate a statement for " + head_, SQL_HANDLE_DBC, dbc);
  if (queryTimeout >= 0)
    SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeout)), 0);
  text_ = ToDriverText(sql);
  SQLSMALLINT count = 0;
  // The handle frees itself when this raises.
  if (!Succeeded(Compile()) || !Succeeded(SQLNumParams(stmt_, &count))) Fail("Cannot prepare " + head_);
  params_.resize(static_cast<size_t>(count));
}

OdbcStatement::~OdbcStatement() = default;

// Only stores the value; the driver sees it when Run binds. The index counts from 0, the message
// from 1. A value stays for later runs until it is bound again, and a new one replaces the whole
// Param, so nothing of the former type is left behind.
void OdbcStatement::Bind(int index, const Variant& value) {
  if (index < 0 || index >= ParamCount())
    throw EDatabaseError("parameter " + std::to_string(index + 1) + " out of range for " + head_);
  Param p;
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
      p.indicator = SQL_NULL_DATA;
      break;
    case VarType::SmallInt: case VarType::Integer: case VarType::Byte:
      p.cType = SQL_C_SBIGINT, p.sqlType = SQL_BIGINT, p.size = 19;
      p.integer = value.AsInt();
      p.indicator = 0;
      break;
    case VarType::Single: case VarType::Double: case VarType::Currency:
      p.cType = SQL_C_DOUBLE, p.sqlType = SQL_DOUBLE, p.size = 15;
      p.real = value.AsFloat();
      p.indicator = 0;
      break;
    case VarType::Date: {
      DateTimeParts d = DecodeDateTime(value.AsDateTime());
      // 23 is the length of "YYYY-MM-DD HH:MM:SS.SSS", with three digits of fraction.
      p.cType = SQL_C_TYPE_TIMESTAMP, p.sqlType = SQL_TYPE_TIMESTAMP, p.size = 23, p.digits = 3;
      p.stamp.year = static_cast<SQLSMALLINT>(d.year);
      p.stamp.month = static_cast<SQLUSMALLINT>(d.month);
      p.stamp.day = static_cast<SQLUSMALLINT>(d.day);
      p.stamp.hour = static_cast<SQLUSMALLINT>(d.hour);
      p.stamp.minute = static_cast<SQLUSMALLINT>(d.minute);
      p.stamp.second = static_cast<SQLUSMALLINT>(d.second);
      // ODBC counts the fraction in billionths of a second: 7 ms become 7000000, which ReadCell
      // divides back to 7.
      p.stamp.fraction = static_cast<SQLUINTEGER>(d.msec) * 1000000u;
      p.indicator = 0;
      break;
    }
    default:
      p.text = ToDriverText(value.AsString());
      // An empty text still declares one character, as a column size of 0 is refused by some
      // drivers. Its indicator below is 0, not SQL_NULL_DATA, so it arrives as an empty text and
      // not as NULL.
      p.size = std::max<SQLULEN>(1, p.text.size());
      p.sqlType = p.text.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
      // Counted in bytes, unlike the size above: "abc" has size 3 and indicator 6.
      p.indicator = static_cast<SQLLEN>(p.text.size() * sizeof(char16_t));
      break;
  }
  params_[static_cast<size_t>(index)] = std::move(p);
}

SQLHSTMT OdbcStatement::Run() {
  if (connection_.Holds() && !connection_.Held().Empty()) return RunBatch();
  ranPrepared_ = false;
  size_t failed = 0;
  if (!BindParams(stmt_, params_, &failed)) Fail("Cannot bind parameter " + std::to_string(failed + 1) + " of " + head_);
  // The first run goes to the server in one piece, as a direct execution; a
  // statement that runs again is prepared then and executed from then on.
  // Drivers prepare on the server at the first execution, which costs round
  // trips of its own (and a release later) that a statement run once, like
  // one carrying a row's time stamp, would never earn back.
  SQLRETURN r;
  if (runs_ == 0) {
    r = SQLExecDirectW(stmt_, reinterpret_cast<SQLWCHAR*>(text_.data()), static_cast<SQLINTEGER>(text_.size()));
  } else {
    if (runs_ == 1 && !Succeeded(Compile())) Fail("Cannot prepare " + head_);
    r = SQLExecute(stmt_);
  }
  if (runs_ < 2) ++runs_;
  if (!Succeeded(r) && r != SQL_NO_DATA) Fail("Statement failed: " + head_);
  return stmt_;
}

void OdbcStatement::FailOn(SQLHSTMT stmt, const std::string& what) {
  try {
    ThrowDiagnostics(what, SQL_HANDLE_STMT, stmt);
  } catch (const EDBEngineError& e) {
    connection_.NoteFailure(e.Errors());
    throw;
  }
}

SQLRETURN OdbcStatement::Compile() {
  return SQLPrepareW(stmt_, reinterpret_cast<SQLWCHAR*>(text_.data()), static_cast<SQLINTEGER>(text_.size()));
}

int64_t OdbcStatement::Execute() {
  Watchdog::Call watched(connection_.CallWatch());
  SQLHSTMT stmt = Run();
  CursorGuard guard{stmt};
  // The count is the last statement's: a batch's earlier results are passed.
  SQLLEN count = 0;
  for (;;) {
    if (!Succeeded(SQLRowCount(stmt, &count)) || count < 0) count = 0;
    SQLRETURN more = SQLMoreResults(stmt);
    if (more == SQL_NO_DATA) break;
    if (!Succeeded(more)) FailOn(stmt, "Statement failed: " + head_);
  }
  return count;
}

std::unique_ptr<RowSet> OdbcStatement::Query(std::unique_ptr<RowSet> into) {
  Watchdog::Call watched(connection_.CallWatch());
  SQLHSTMT stmt = Run();  // the handle whose results these are
  CursorGuard guard{stmt};
  SQLSMALLINT columns = 0;
  // Leading results without columns (row counts of a batch) are skipped.
  while (Succeeded(SQLNumResultCols(stmt, &columns)) && columns == 0) {
    SQLRETURN more = SQLMoreResults(stmt);
    if (more == SQL_NO_DATA) break;
    if (!Succeeded(more)) FailOn(stmt, "Cannot read the results of " + head_);
  }
  if (!ranPrepared_ || !described_ || resultKinds_.size() != static_cast<size_t>(columns)) {
    described_ = false;
    resultNames_.clear();
    resultKinds_.clear();
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      SQLWCHAR name[256] = {};
      SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      if (!Succeeded(SQLDescribeColW(stmt, c, name, 256, &nameLength, &type, &size, &digits, &nullable)))
        FailOn(stmt, "Cannot describe the result of " + head_);
      resultNames_.push_back(FromDriverText(name, std::min<size_t>(static_cast<size_t>(nameLength), 255)));
      resultKinds_.push_back(ReadKind(type, size, digits));
    }
    described_ = ranPrepared_;
  }
  const std::vector<std::string>& names = resultNames_;
  const std::vector<ReadAs>& kinds = resultKinds_;
  std::unique_ptr<RowSet> rows = into ? std::move(into) : std::make_unique<RowSet>(std::vector<std::string>{});
  rows->Restart(static_cast<int>(names.size()));
  for (size_t c = 0; c < names.size(); ++c) rows->SetColumnName(static_cast<int>(c), names[c]);
  rows->ColumnsNamed();
  if (columns == 0) return rows;
  for (;;) {
    SQLRETURN r = SQLFetch(stmt);
    if (r == SQL_NO_DATA) break;
    if (!Succeeded(r)) FailOn(stmt, "Cannot read the rows of " + head_);
    rows->BeginRow();
    for (size_t c = 0; c < kinds.size(); ++c)
      if (rows->Keeps(static_cast<int>(c))) ReadCell(stmt, static_cast<SQLUSMALLINT>(c + 1), kinds[c], *rows, head_);
  }
  return rows;
}

}  // namespace helmsor::db::odbc
