// Sample rows for the conformance cases: a journal header with its voucher,
// the voucher's two lines and the notes document that carries the voucher
// reference; and the state of all of them after a run.
#pragma once

#include <string>
#include <vector>

#include "Installation.h"

namespace helmsor::test {

struct Doc {
  std::string journalType = "NR01";
  std::string journalNo;         // also the voucher number unless voucherNo is set
  std::string source = "NR";     // AJSTA.TA015
  std::string voucherType = "V100";
  std::string voucherNo;         // defaults to journalNo
  std::string status = "N";      // ACTTA.TA010
  std::string generated = "Y";   // AJSTA.TA014
  std::string date = "20240515"; // AJSTA.TA006
  std::string creator = "DS";
  std::string created = "20240510093000000";
  bool voucherRow = true;        // the ACTTA row (and its lines) exists
  bool notesDoc = true;          // the notes document exists

  std::string VoucherNo() const { return voucherNo.empty() ? journalNo : voucherNo; }
};

// The notes table, its key columns and reference columns for a source type;
// empty table for a type outside the notes module. NOTTB and NOTTD are keyed
// by journal type + number (key), NOTTF and NOTTL by journal type (type) and
// journal number (key).
struct NotesTable {
  std::string table, type, key, refType, refNo;
};
NotesTable NotesTableFor(const std::string& source);
// The key of a NOTTB/NOTTD document.
std::string NotesKey(const Doc& d);

// Inserts the rows of the docs (standard SQL).
void Seed(Installation& inst, const std::vector<Doc>& docs);
// Inserts n vouchers, the notes source types in turn, numbered from 1.
std::vector<Doc> SeedMany(Installation& inst, int n);

struct DocState {
  std::string status;  // ACTTA.TA010, "" when the row is gone
  int lines = 0;       // ACTTB rows of the voucher
  std::string generated, voucherNo;  // AJSTA.TA014, TA005
  std::string ref;     // "type/number" in the notes document, "/" when cleared, "-" when none
  int voucherFlag = 0, headerFlag = 0;
  bool operator==(const DocState&) const = default;
};
DocState StateOf(Installation& inst, const Doc& d);
std::string Describe(const DocState& s);

// What a fully cancelled doc looks like in cancel mode 1 (void) or otherwise.
DocState Cancelled(const Doc& d, bool voided);
// What an untouched doc looks like.
DocState Untouched(const Doc& d);

// Every row of the company tables the job touches, for before/after checks.
Rows Snapshot(Installation& inst);

// The body lines of an HTML run log (between the header separator and the
// closing separator).
std::vector<std::string> LogBody(const std::string& logFile);
// How the log marks a line of its own telling of a failure (of a unit, or of
// a group of them): this, the line's text, then "</SPAN>".
extern const char kFailureMarkOpen[];
// The line saying the database rolled a group of vouchers back as a whole
// (they are done again one by one), marked as a failure.
bool IsGroupRolledBackLine(const std::string& line);

}  // namespace helmsor::test
