// Reading a run's record back: the unit lines of a results file by outcome,
// the vouchers the database holds cancelled, and vouchers left half done.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Installation.h"

namespace helmsor::test {

// "journal_type-journal_no" of a unit line.
inline std::string KeyOf(const nlohmann::json& unit) {
  const nlohmann::json& k = unit["keys"];
  return k.value("journal_type", "") + "-" + k.value("journal_no", "");
}

// The unit lines of a results file with this outcome ("" for all), by key.
inline std::vector<std::string> Units(const std::vector<nlohmann::json>& lines, const std::string& outcome = "") {
  std::vector<std::string> keys;
  for (const nlohmann::json& l : lines)
    if (l["type"] == "unit" && (outcome.empty() || l["outcome"] == outcome)) keys.push_back(KeyOf(l));
  return keys;
}

inline std::set<std::string> CancelledInDatabase(Installation& inst) {
  std::set<std::string> keys;
  for (const auto& row : inst.Query("SELECT TA001, TA002 FROM AJSTA WHERE TA014='N'")) keys.insert(row[0] + "-" + row[1]);
  return keys;
}

// Vouchers cancelled halfway: a reset header with an open voucher, or a
// voided voucher whose header is still marked generated.
inline int HalfDone(Installation& inst) {
  return std::stoi(inst.Query("SELECT COUNT(*) FROM AJSTA J JOIN ACTTA C ON J.TA004=C.TA001 AND J.TA005=C.TA002 "
                              "WHERE (J.TA014='N' AND C.TA010<>'V') OR (J.TA014='Y' AND C.TA010<>'N')")[0][0]);
}

}  // namespace helmsor::test
