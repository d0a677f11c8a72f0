/*
 * Computes every voucher of a benchmark company from its index alone, using two fixed tables and
 * integer arithmetic. Nothing is stored, so the same options and index give the same keys in each
 * program that asks. Voucher picks a source through kMix and decides open or void from the running
 * share; SelectedCount walks all vouchers and applies the filter text that the SQL selection uses.
 */
#include "Shape.h"

#include <cstdio>
#include <stdexcept>

namespace vchx {

namespace {

// kMix refers to these rows by position, so reordering them changes the mix. A null second key
// selects the single-column note key in Voucher.
const Source kSources[] = {
    {"NR", "NR01", "V1NR", "NOTTD", "TD001", nullptr, "TD006", "TD007"},
    {"NP", "NP01", "V1NP", "NOTTB", "TB001", nullptr, "TB006", "TB007"},
    {"81", "BK81", "V181", "NOTTF", "TF001", "TF002", "TF008", "TF009"},
    {"82", "BK82", "V182", "NOTTF", "TF001", "TF002", "TF008", "TF009"},
    {"84", "FD84", "V184", "NOTTL", "TL001", "TL002", "TL016", "TL017"},
    {"85", "FD85", "V185", "NOTTL", "TL001", "TL002", "TL016", "TL017"},
    {"86", "FD86", "V186", "NOTTL", "TL001", "TL002", "TL016", "TL017"},
    {"87", "FD87", "V187", "NOTTL", "TL001", "TL002", "TL016", "TL017"},
    {"88", "BK88", "V188", "NOTTF", "TF001", "TF002", "TF008", "TF009"},
};

// Twenty slots: NR 6, NP 4, 81 2, 82 1, 84 2, 85 1, 86 1, 87 1, 88 2.
const int kMix[20] = {0, 1, 0, 2, 1, 0, 4, 8, 0, 1, 3, 0, 5, 1, 2, 6, 0, 4, 7, 8};

// Pads to eleven digits: 42 becomes 00000000042.
std::string Number(int64_t n) {
  char buf[24];
  snprintf(buf, sizeof buf, "%011lld", static_cast<long long>(n));
  return buf;
}

}  // namespace

int SourceCount() { return static_cast<int>(sizeof kSources / sizeof kSources[0]); }
const Source& SourceAt(int index) { return kSources[index]; }

const Source& SourceByType(const std::string& ta015) {
  for (const Source& s : kSources)
    if (ta015 == s.type) return s;
  throw std::runtime_error("unknown source type '" + ta015 + "'");
}

const char* SourceFilter(int sourceType) {
  static const char* const kFilters[] = {
      " AND J.TA015 IN('NR','NP','81','82','84','85','86','87','88') ", " AND J.TA015='NR' ", " AND J.TA015='NP' ",
      " AND J.TA015 IN('81','82') ", " AND J.TA015 IN('84','85') ", " AND J.TA015 IN('86','87') ", " AND J.TA015 = '88' "};
  if (sourceType < 0 || sourceType > 6) throw std::runtime_error("source type " + std::to_string(sourceType) + " is not 0-6");
  return kFilters[sourceType];
}

// Searches the SQL filter itself, so this test and the selection cannot drift apart. Type 81 with
// parameter 3 looks for '81' in the IN list and finds it.
bool SourceSelected(const Source& s, int sourceType) {
  std::string filter = SourceFilter(sourceType);
  return filter.find(std::string("'") + s.type + "'") != std::string::npos;
}

int64_t SelectedCount(const ShapeOptions& o, int sourceType) {
  int64_t n = 0;
  for (int64_t i = 0; i < VoucherCount(o); ++i) {
    VoucherKeys k = Voucher(o, i);
    if (k.open && SourceSelected(*k.source, sourceType)) ++n;
  }
  return n;
}

// Rounds down: 15 open at 10 percent gives 1 void voucher.
int64_t VoidCount(const ShapeOptions& o) { return o.open * o.voidPercent / 100; }
int64_t VoucherCount(const ShapeOptions& o) { return o.open + VoidCount(o); }

VoucherKeys Voucher(const ShapeOptions& o, int64_t i) {
  // Void vouchers are spread evenly among the open ones, as in a real
  // company: voucher i is void when the running share of voids steps up.
  int64_t total = VoucherCount(o);
  // With 1000 open and 100 void the total is 1100. For i=10, 11*100/1100 is 1 but 10*100/1100 is
  // 0, so that voucher is void; for i=9 both are 0, so it is open. Every eleventh voucher is void,
  // 100 in all.
  bool open = (i + 1) * VoidCount(o) / total == i * VoidCount(o) / total;
  const Source& s = kSources[kMix[i % 20]];
  VoucherKeys k;
  k.source = &s;
  k.open = open;
  k.journalType = s.journal;
  k.journalNo = Number(i + 1);
  k.voucherType = s.voucher;
  k.voucherNo = Number(i + 1);
  // Voucher 3 has source 81 and gets the keys D81 and 00000000004. Voucher 0 has source NR and
  // gets NR00000000001, with the second key left empty.
  if (s.key2) {
    k.noteKey1 = std::string("D") + s.type;
    k.noteKey2 = Number(i + 1);
  } else {
    k.noteKey1 = std::string(s.type) + Number(i + 1);
  }
  return k;
}

}  // namespace vchx
