// The voucher-cancellation job's statements, one set per database product,
// and its source-type rule.
//
// Texts keep the "$$" table placeholder; the framework qualifies and audits
// them. The sets are static, immutable data keyed by the database type code
// (db/Product.h); an unknown code gets the SQL Server set, as the product
// table does.
#pragma once

#include <cstdint>
#include <string>

namespace helmsor {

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
  // The state (TA010) of a row's voucher, for the check after a commit whose
  // answer was lost; no row when the voucher was deleted.
  const char* voucherState;
  // The period look-ups, run through the Tolvan service's "SimpleSQL": the
  // company's current-period option (column MC014), and the start date of a
  // period (column MH003), completed by the year and the period as quoted
  // literals: periodStartHead + year + periodStartAnd + period.
  const char* periodOption;
  const char* periodStartHead;
  const char* periodStartAnd;
};

// The statements for a database type code; nullptr where the product has none.
const JobStatements* JobStatementsFor(uint8_t dbType);

// The source types of job parameter 2: 0 all, 1 NR, 2 NP, 3 81/82, 4 84/85,
// 5 86/87, 6 88. A source document type (AJSTA.TA015) belongs to exactly one
// of 1-6, which names the notes table whose reference is cleared.
constexpr int kSourceTypeCount = 7;
// The filter appended to the selection for source type 0-6; "" outside.
const char* SourceFilter(int sourceType);
// The unlink statement for source type 1-6; nullptr for 0 and outside.
const char* UnlinkForSourceType(const JobStatements& st, int sourceType);
// The unlink statement for a source document type; nullptr for a type that
// has no notes table.
const char* UnlinkForSourceDoc(const JobStatements& st, const std::string& sourceDocType);

}  // namespace helmsor
