// The hand-written limit: the job's statements per voucher straight on the
// database's own C API, with prepared statements and one transaction per
// voucher; and the set-based floor, the same cancellation in one transaction.
#pragma once

#include <cstdint>
#include <string>

#include "HandSql.h"

namespace vchx {

struct HandOptions {
  bool voidMode = true;
  bool setBased = false;
  std::string synchronous = "FULL";  // SQLite: FULL or OFF
  int sourceType = 0;                // the job's source type parameter
  // SQLite: vouchers per transaction, each inside a savepoint of its own
  // above 1 (as the job's CommitInterval)
  int commitInterval = 1;
  Audit audit;
};

struct HandResult {
  int64_t selected = 0;
  int64_t committed = 0;
};

// SQLite: the company database file, opened directly in WAL mode.
HandResult RunHandSqlite(const std::string& file, const HandOptions& o);
// PostgreSQL through libpq: conninfo, the company's schema.
HandResult RunHandPg(const std::string& conninfo, const std::string& schema, const HandOptions& o);

// The time stamp the audit columns carry: local time, YYYYMMDDHHNNSSZZZ,
// offsetSeconds from now.
std::string AuditStamp(double offsetSeconds = 0);

}  // namespace vchx
