// The statement forms that depend on the database product, one entry per
// database type code (0 SQL Server, 1 Oracle, 2 DB2, 3 SQLite, 4 PostgreSQL).
//
// Everything in the framework and the job that writes SQL differently per
// product takes it from here, so supporting another product means adding one
// entry to the table in Dialect.cpp. Entries are static, immutable data; an
// unknown code gets the SQL Server entry (the configuration's default).
#pragma once

#include <cstdint>
#include <string>

namespace helmsor {

// The job's statements (voucher cancellation), one set per product. Texts keep
// the "$$" table placeholder; the framework qualifies and audits them.
struct JobStatements {
  const char* selectionBase;  // journal headers with an open voucher
  const char* updateACTTA;    // void the voucher
  const char* deleteACTTA;
  const char* deleteACTTB;
  const char* updateAJSTA;
  const char* unlinkNOTTD;
  const char* unlinkNOTTB;
  const char* unlinkNOTTF;
  const char* unlinkNOTTL;
  // The journal header of a row is still marked generated (read inside the
  // row's transaction, so a header another run has reset is skipped).
  const char* headerGenerated;
};

// One voucher's savepoint inside a transaction that holds several (grouped
// commits): set, undo and let go.
struct Savepoints {
  const char* set;
  const char* rollbackTo;
  const char* release;
};

struct Dialect {
  uint8_t code;
  const char* product;

  // Qualifier put after a non-empty company prefix for "$$": whole text, and
  // line by line.
  const char* prefixSuffix;
  const char* prefixSuffixByLine;
  // The company database is reached by attaching it to the connection first
  // (TQvADOConnection::AttachCompanyDatabase) before a qualified text runs.
  bool attachCompanyDatabase;

  // FLAG part of an audited UPDATE: flagHead + table + flagTail, where table
  // is the statement's table as written (placeholder included). The text
  // sits between the MODI_DATE assignment and the job's own assignments.
  const char* flagHead;
  const char* flagTail;

  // qryGetDay's statement: one row, column TODAY readable as a date-time.
  const char* serverTimeSQL;
  // The SQL Server version detection of the context check runs.
  bool detectVersion;

  // One-row rule look-up: topSelect + columns + tail + topLimit.
  const char* topSelect;
  const char* topLimit;
  // Owner form of a company table: prefix + ownerSuffix + TABLE.
  const char* ownerSuffix;

  // The job's statements; null where the product has none.
  const JobStatements* job;
  // Null where grouped commits are not offered (not tested there).
  const Savepoints* savepoints = nullptr;
};

// The entry for a database type code.
const Dialect& DialectFor(uint8_t dbType);

// The qualifier that replaces "$$" for a prefix: empty for an empty (or blank)
// prefix, otherwise the trimmed prefix + the dialect's suffix.
std::string DialectPrefix(const Dialect& d, const std::string& prefix, bool byLine);

// FLAG part of an audited UPDATE of table.
std::string DialectFlag(const Dialect& d, const std::string& table);

}  // namespace helmsor
