#include "batch/ResultsFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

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
struct PlainBytes {
  bool plain[256] = {};
  constexpr PlainBytes() {
    for (int c = 0x20; c < 0x7f; ++c) plain[c] = c != '"' && c != '\\';
  }
};
constexpr PlainBytes kPlain;

// Sixteen bytes at a time, in the compiler's vector types (SSE2 on x86-64).
// As signed bytes, everything from 0x80 up is below the space.
using Bytes16 = signed char __attribute__((vector_size(16)));

bool AllPlain(Bytes16 v) {
  const auto hit = (v < 0x20) | (v == 0x7f) | (v == '"') | (v == '\\');
  uint64_t halves[2];
  std::memcpy(halves, &hit, sizeof halves);
  return (halves[0] | halves[1]) == 0;
}

template <typename Word>
Word Load(const unsigned char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

Bytes16 Pair(uint64_t low, uint64_t high) {
  const uint64_t halves[2] = {low, high};
  Bytes16 v;
  std::memcpy(&v, halves, sizeof v);
  return v;
}

// Copies the n bytes at s to d when all of them are plain and says whether
// they were (d may then hold part of them). A line's texts are short (keys,
// outcomes, its time): they are read as two words that overlap where the
// text is shorter than both, checked together and stored as read, instead
// of being scanned a byte at a time and copied again.
bool CopyIfPlain(const unsigned char* s, size_t n, char* d) {
  if (n >= 16) {
    for (size_t i = 0; n - i > 16; i += 16) {
      const Bytes16 v = Load<Bytes16>(s + i);
      if (!AllPlain(v)) return false;
      std::memcpy(d + i, &v, sizeof v);
    }
    const Bytes16 last = Load<Bytes16>(s + n - 16);  // overlaps the block before
    if (!AllPlain(last)) return false;
    std::memcpy(d + n - 16, &last, sizeof last);
    return true;
  }
  if (n >= 8) {
    const uint64_t a = Load<uint64_t>(s), b = Load<uint64_t>(s + n - 8);
    if (!AllPlain(Pair(a, b))) return false;
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + n - 8, &b, sizeof b);
    return true;
  }
  if (n >= 4) {
    const uint32_t a = Load<uint32_t>(s), b = Load<uint32_t>(s + n - 4);
    const uint64_t both = a | static_cast<uint64_t>(b) << 32;
    if (!AllPlain(Pair(both, both))) return false;
    std::memcpy(d, &a, sizeof a);
    std::memcpy(d + n - 4, &b, sizeof b);
    return true;
  }
  for (size_t i = 0; i < n; ++i) {
    if (!kPlain.plain[s[i]]) return false;
    d[i] = static_cast<char>(s[i]);
  }
  return true;
}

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
  if (!CopyIfPlain(reinterpret_cast<const unsigned char*>(text.data()), n, d + 1)) {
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
  file_->Append(std::string_view(unitLine_.data(), line.n));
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
