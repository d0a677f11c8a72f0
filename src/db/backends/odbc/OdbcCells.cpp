// Result cells: from the driver's types into the row set's kinds.
#include "db/backends/odbc/OdbcHandles.h"

#include <cstdio>
#include <type_traits>
#include <vector>

namespace helmsor::db::odbc {

// Turns result columns into integers, floats, texts or nulls of the row set. ReadKind picks the
// kind once per column from what the driver describes, and ReadCell then uses it for that column
// in every row. Numbers and date-times come in one fixed-size fetch, while texts and binaries go
// through ReadPieces, which loops until the driver has handed over the whole value. A failed fetch
// raises through Fail and leaves the current row partly filled. DECIMAL(18,0) counts as Integer,
// but DECIMAL(10,2) or a reported size of 0 becomes Float.
ReadAs ReadKind(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits) {
  switch (sqlType) {
    case SQL_BIT: case SQL_TINYINT: case SQL_SMALLINT: case SQL_INTEGER: case SQL_BIGINT:
      return ReadAs::Integer;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
      return ReadAs::Float;
    case SQL_DECIMAL: case SQL_NUMERIC:
      // Whole numbers that fit 64 bits stay exact; the rest become doubles.
      return (digits == 0 && size > 0 && size <= 18) ? ReadAs::Integer : ReadAs::Float;
    case SQL_TYPE_TIMESTAMP: case SQL_TYPE_DATE: case SQL_TIMESTAMP: case SQL_DATETIME:
      return ReadAs::Stamp;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return ReadAs::Binary;
    default:
      return ReadAs::Text;
  }
}

namespace {

[[noreturn]] void Fail(SQLHSTMT stmt, SQLUSMALLINT column, const std::string& head) {
  ThrowDiagnostics("Cannot read column " + std::to_string(column) + " of " + head, SQL_HANDLE_STMT, stmt);
}

// Long values arrive in pieces; each piece but the last fills the buffer.
template <typename Unit>
bool ReadPieces(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::basic_string<Unit>& out,
                const std::string& head) {
  // For UTF-16 the driver spends one unit of the buffer on a terminator, so a piece carries at
  // most 2047 characters, against 2048 bytes for binary.
  constexpr size_t kTerm = std::is_same_v<Unit, char16_t> ? 1 : 0;  // binary has no terminator
  std::vector<Unit> buffer(2048);
  for (;;) {
    SQLLEN indicator = 0;
    SQLRETURN r = SQLGetData(stmt, column, cType, buffer.data(),
                             static_cast<SQLLEN>(buffer.size() * sizeof(Unit)), &indicator);
    if (r == SQL_NO_DATA) return true;
    if (!Succeeded(r)) Fail(stmt, column, head);
    // Null is told by false, so that an empty value, which returns true with nothing appended,
    // stays distinct from it.
    if (indicator == SQL_NULL_DATA) return false;
    size_t room = buffer.size() - kTerm;
    // The indicator gives what was left before this call, not what was copied. A text of 5000
    // characters reports 10000 bytes first, so 2047 units are taken, then 2047 more, and the last
    // call reports 1812 bytes and yields 906.
    size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) / sizeof(Unit) > room)
                     ? room : static_cast<size_t>(indicator) / sizeof(Unit);
    out.append(buffer.data(), got);
    if (r == SQL_SUCCESS) return true;
  }
}

}  // namespace

void ReadCell(SQLHSTMT stmt, SQLUSMALLINT column, ReadAs kind, RowSet& rows, const std::string& head) {
  SQLLEN indicator = 0;
  switch (kind) {
    case ReadAs::Integer: {
      SQLBIGINT v = 0;
      if (!Succeeded(SQLGetData(stmt, column, SQL_C_SBIGINT, &v, 0, &indicator))) Fail(stmt, column, head);
      indicator == SQL_NULL_DATA ? rows.AddNull() : rows.AddInteger(v);
      return;
    }
    case ReadAs::Float: {
      double v = 0;
      if (!Succeeded(SQLGetData(stmt, column, SQL_C_DOUBLE, &v, 0, &indicator))) Fail(stmt, column, head);
      indicator == SQL_NULL_DATA ? rows.AddNull() : rows.AddFloat(v);
      return;
    }
    case ReadAs::Stamp: {
      SQL_TIMESTAMP_STRUCT t{};
      if (!Succeeded(SQLGetData(stmt, column, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &indicator)))
        Fail(stmt, column, head);
      // Must come before the formatting, or a null would turn into a text of zeros.
      if (indicator == SQL_NULL_DATA) return rows.AddNull();
      char text[64];
      std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day, t.hour,
                    t.minute, t.second, static_cast<unsigned>(t.fraction / 1000000u % 1000u));
      rows.AddText(text);
      return;
    }
    case ReadAs::Binary: {
      std::basic_string<char> bytes;
      ReadPieces(stmt, column, SQL_C_BINARY, bytes, head) ? rows.AddText(bytes) : rows.AddNull();
      return;
    }
    case ReadAs::Text: {
      std::u16string text;
      if (!ReadPieces(stmt, column, SQL_C_WCHAR, text, head)) return rows.AddNull();
      rows.AddText(FromDriverText(reinterpret_cast<const SQLWCHAR*>(text.data()), text.size()));
      return;
    }
  }
}

}  // namespace helmsor::db::odbc
