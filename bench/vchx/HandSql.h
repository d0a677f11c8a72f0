// The statements of the hand-written limit and the set-based floor: the
// job's own statements for one voucher (its selection, the check that the
// journal header is still generated, void or delete, reset, unlink), written
// out with the same audit columns the framework adds, for one product's
// placeholder style and table qualifier.
#pragma once

#include <string>

namespace vchx {

struct Audit {
  std::string company, user, stamp;  // plain names and digits: no quoting needed
};

struct HandSql {
  std::string selection;
  std::string headerGenerated;  // (journal type, number) -> a row while TA014 is 'Y'
  std::string voidVoucher;      // (voucher type, number)
  std::string deleteVoucher;    // (voucher type, number)
  std::string deleteLines;      // (voucher type, number)
  std::string resetHeader;      // (journal type, number)
  std::string unlink[4];        // NOTTD, NOTTB, NOTTF, NOTTL: (voucher type, number)
};

// The unlink index of a notes table: NOTTD 0, NOTTB 1, NOTTF 2, NOTTL 3.
int UnlinkIndex(const std::string& table);

// qualifier: "" (SQLite, company file opened directly) or "bench." (the
// company's PostgreSQL schema). dollar: $1 $2 placeholders instead of ?1 ?2.
HandSql MakeHandSql(const std::string& qualifier, bool dollar, const Audit& a, int sourceType);

// The set-based floor, one statement per entry, to be run in one
// transaction; the first creates the temporary selection table "sel".
std::string SetBasedSql(const std::string& qualifier, bool voidMode, const Audit& a, bool postgres, int sourceType);

}  // namespace vchx
