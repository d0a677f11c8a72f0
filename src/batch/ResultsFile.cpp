#include "batch/ResultsFile.h"

#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/values/DateTime.h"

namespace helmsor {

void TResultsFile::WriteLine(const nlohmann::ordered_json& line) {
  // A text that is not valid UTF-8 (a database message in another code page)
  // is kept readable rather than failing the line.
  file_->Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

void TResultsFile::WriteRun(const std::string& runId, nlohmann::ordered_json fields, double time) {
  nlohmann::ordered_json line = {{"type", "run"}, {"run", runId}, {"time", FormatIsoDateTime(time, 'T')}};
  line.update(fields);
  WriteLine(line);
}

namespace {

// Appends text as a JSON string. Plain printable ASCII (what keys and
// outcomes nearly always are) goes in as it is; anything else is escaped by
// the JSON library, which also mends text that is not valid UTF-8.
// A line has some fifteen texts: they are scanned sixteen bytes at a time
// (the compiler's vector types, SSE2 on x86-64), the rest one table look-up
// a byte.
struct PlainBytes {
  bool plain[256] = {};
  constexpr PlainBytes() {
    for (int c = 0x20; c < 0x7f; ++c) plain[c] = c != '"' && c != '\\';
  }
};
constexpr PlainBytes kPlain;

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// True when the sixteen bytes at p are all plain.
bool AllPlain(const unsigned char* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  const auto hit = (v < 0x20) | (v >= 0x7f) | (v == '"') | (v == '\\');
  uint64_t halves[2];
  std::memcpy(halves, &hit, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

void AppendJsonString(std::string& out, const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (end - p >= 16 && AllPlain(p)) p += 16;
  while (p != end && kPlain.plain[*p]) ++p;
  if (p == end) {
    const size_t at = out.size();
    out.resize(at + text.size() + 2);
    char* d = out.data() + at;
    d[0] = '"';
    text.copy(d + 1, text.size());
    d[text.size() + 1] = '"';
    return;
  }
  out.append(nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void AppendField(std::string& out, const char* name, const std::string& value) {
  out.append(",\"").append(name).append("\":");
  AppendJsonString(out, value);
}

}  // namespace

// A unit line is written once per row of a run: it is formatted directly
// rather than built as a JSON object first, which costs several times more.
void TResultsFile::WriteUnit(const std::string& runId, const UnitReport& unit, double time) {
  // Every unit line of a run begins the same: built once.
  if (runId != unitLineRun_ || unitLineHead_.empty()) {
    unitLineRun_ = runId;
    unitLineHead_.assign("{\"type\":\"unit\"");
    AppendField(unitLineHead_, "run", runId);
    unitLineHead_.append(",\"row\":");
  }
  std::string& line = unitLine_;
  line.assign(unitLineHead_);
  char row[24];
  line.append(row, static_cast<size_t>(std::to_chars(row, row + sizeof row, unit.row).ptr - row)).append(",\"keys\":{");
  for (size_t i = 0; i < unit.keys.size(); ++i) {
    if (i > 0) line.append(1, ',');
    AppendJsonString(line, unit.keys[i].first);
    line.append(1, ':');
    AppendJsonString(line, unit.keys[i].second);
  }
  line.append(1, '}');
  AppendField(line, "action", unit.action);
  AppendField(line, "outcome", unit.outcome);
  if (!unit.reason.empty()) AppendField(line, "reason", unit.reason);
  FormatIsoDateTimeTo(time, 'T', timeText_, timeMemo_);
  AppendField(line, "time", timeText_);
  line.append("}\n");
  held_.append(line);
}

void TResultsFile::WriteHeld() {
  file_->Append(held_);  // a failed write leaves the lines held
  held_.clear();
}

std::string TResultsFile::TakeHeld() {
  std::string lines;
  lines.swap(held_);
  return lines;
}

std::string TResultsFile::SummaryLine(const std::string& runId, const RunOutcome& o, double time) {
  nlohmann::ordered_json line = {{"type", "summary"},
                                 {"run", runId},
                                 {"closed", o.closed},
                                 {"dry_run", o.dryRun},
                                 {"selected", o.selected},
                                 {"committed", o.committed},
                                 {"rolled_back", o.rolledBack},
                                 {"in_doubt", o.inDoubt},
                                 {"skipped", o.skipped},
                                 {"failed_before", o.failedBefore},
                                 {"not_reached", o.notReached},
                                 {"not_reached_reason", o.notReachedReason},
                                 {"stopped", o.stopped},
                                 {"errors", o.errors},
                                 {"result_code", o.resultCode},
                                 {"result_message", o.resultMessage},
                                 {"log", o.logFile},
                                 {"log_error", o.logError}};
  if (!o.raised.empty()) line["raised"] = o.raised;
  if (!o.noRecord.empty()) line["no_record"] = o.noRecord;
  if (!o.recordLost.empty()) line["record_lost"] = o.recordLost;
  if (!o.unreachable.empty()) line["unreachable"] = o.unreachable;
  line["time"] = FormatIsoDateTime(time, 'T');
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void TResultsFile::WriteSummary(const std::string& runId, const RunOutcome& o, double time) {
  file_->Append(SummaryLine(runId, o, time));
}

}  // namespace helmsor
