// The shape of a benchmark company: which vouchers exist, their keys, their
// source documents and which of them a cancellation over all source types
// selects. The generator, the hand-written loop and the checks after each run
// all derive their keys from here, so they agree by construction.
#pragma once

#include <cstdint>
#include <string>

namespace vchx {

// One source type of the notes module and the notes document that carries
// the voucher reference.
struct Source {
  const char* type;     // AJSTA.TA015
  const char* journal;  // AJSTA.TA001
  const char* voucher;  // ACTTA.TA001
  const char* table;    // notes table
  const char* key1;     // first key column of the notes table
  const char* key2;     // second key column, or nullptr (NOTTB, NOTTD)
  const char* ref1;     // voucher reference columns
  const char* ref2;
};

// The nine source types and their notes tables.
const Source& SourceByType(const std::string& ta015);  // raises on an unknown type
int SourceCount();
const Source& SourceAt(int index);

struct ShapeOptions {
  int64_t open = 1000;      // open vouchers: each is selected by the cancellation
  int linesPerVoucher = 4;  // ACTTB lines of every voucher
  int voidPercent = 10;     // extra vouchers, already void, as a percentage of `open`
  std::string company = "BENCH";
  std::string user = "BENCH";
  std::string group = "FIN";
};

// Voucher i (0-based, below VoucherCount) of the company: exactly `open` of
// them are open, the void ones spread evenly between. Keys are unique per
// voucher; the source type follows a fixed mix weighted towards notes
// receivable and payable.
struct VoucherKeys {
  const Source* source;
  std::string journalType, journalNo;  // AJSTA TA001, TA002
  std::string voucherType, voucherNo;  // ACTTA TA001, TA002
  std::string noteKey1, noteKey2;      // the notes document's key
  bool open;
};

int64_t VoidCount(const ShapeOptions& o);
int64_t VoucherCount(const ShapeOptions& o);
VoucherKeys Voucher(const ShapeOptions& o, int64_t i);

// The job's source type parameter (0 all notes sources, 1 NR, 2 NP, 3 81/82,
// 4 84/85, 5 86/87, 6 88): whether it takes a voucher's source, and its
// filter in the selection (the job's own text for that parameter).
bool SourceSelected(const Source& s, int sourceType);
const char* SourceFilter(int sourceType);  // raises outside 0-6
// Open vouchers of the sources a source type takes: what a run cancels.
int64_t SelectedCount(const ShapeOptions& o, int sourceType);

// The job's creation stamp of every generated row and the journal dates.
inline constexpr const char* kCreated = "20240510093000123";

}  // namespace vchx
