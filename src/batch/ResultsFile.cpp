#include "batch/ResultsFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "batch/PlainBytes.h"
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

// A unit line as it is built: the first n bytes of buf, whose size is the
// room it has. The buffer only grows (doubling), and only then are its new
// bytes filled: a line costs the bytes it writes.
struct LineOut {
  std::string& buf;
  size_t n = 0;
  char* Room(size_t more) {
    if (buf.size() - n < more) Grow(more);
    return buf.data() + n;
  }
  // Out of line, so that what a line does every time stays small.
  [[gnu::noinline]] void Grow(size_t more) { buf.resize(std::max(buf.size() * 2, n + more + 256)); }
  void Put(std::string_view s) {
    std::memcpy(Room(s.size()), s.data(), s.size());
    n += s.size();
  }
};

// Plain bytes go into a JSON string as they are: printable ASCII but the
// quote and the backslash.
struct JsonPlain {
  // As signed bytes, everything from 0x80 up is below the space.
  using Signed16 = signed char __attribute__((vector_size(16)));
  static bool Any(plain::Bytes16 bytes) {
    const Signed16 v = reinterpret_cast<Signed16>(bytes);
    return plain::AnySet((v < 0x20) | (v == 0x7f) | (v == '"') | (v == '\\'));
  }
  static bool Byte(unsigned char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; }
};

// Text that is not plain is escaped by the JSON library, which also mends
// text that is not valid UTF-8.
[[gnu::noinline]] void AppendEscaped(LineOut& out, const std::string& text) {
  out.Put(nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Appends text as a JSON string. Plain text (what keys and outcomes nearly
// always are) goes in as it is.
void AppendJsonString(LineOut& out, const std::string& text) {
  const size_t n = text.size();
  char* d = out.Room(n + 2);
  if (!plain::CopyIfPlain<JsonPlain>(text.data(), n, d + 1)) {
    AppendEscaped(out, text);
    return;
  }
  d[0] = '"';
  d[n + 1] = '"';
  out.n += n + 2;
}

// ,"name":"value"
void AppendField(LineOut& out, std::string_view name, const std::string& value) {
  out.Put(name);
  AppendJsonString(out, value);
}

}  // namespace

// A unit line is written once per row of a run: it is formatted directly
// rather than built as a JSON object first, which costs several times more.
void TResultsFile::WriteUnit(const std::string& runId, const UnitReport& unit, double time) {
  // Every unit line of a run begins the same: built once.
  if (runId != unitLineRun_ || unitLineHead_.empty()) {
    unitLineRun_ = runId;
    std::string head;
    LineOut h{head};
    h.Put("{\"type\":\"unit\"");
    AppendField(h, ",\"run\":", runId);
    h.Put(",\"row\":");
    unitLineHead_.assign(head.data(), h.n);
  }
  LineOut line{unitLine_};
  line.Put(unitLineHead_);
  char* row = line.Room(24);
  line.n += static_cast<size_t>(std::to_chars(row, row + 24, unit.row).ptr - row);
  line.Put(",\"keys\":{");
  for (size_t i = 0; i < unit.keys.size(); ++i) {
    if (i > 0) line.Put(",");
    AppendJsonString(line, unit.keys[i].first);
    line.Put(":");
    AppendJsonString(line, unit.keys[i].second);
  }
  line.Put("}");
  AppendField(line, ",\"action\":", unit.action);
  AppendField(line, ",\"outcome\":", unit.outcome);
  if (!unit.reason.empty()) AppendField(line, ",\"reason\":", unit.reason);
  // The lines of a group's units carry the time of its commit: formatted once.
  if (timeText_.empty() || time != timeOfText_) {
    FormatIsoDateTimeTo(time, 'T', timeText_, timeMemo_);
    timeOfText_ = time;
  }
  AppendField(line, ",\"time\":", timeText_);
  line.Put("}\n");
  const std::string_view text(unitLine_.data(), line.n);
  if (gathering_)
    gathered_.append(text);
  else
    file_->Append(text);
}

void TResultsFile::Deliver() {
  gathering_ = false;
  if (gathered_.empty()) return;
  file_->Append(gathered_);
  gathered_.clear();
}

std::string TResultsFile::TakeGathered() {
  gathering_ = false;
  return std::move(gathered_);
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
