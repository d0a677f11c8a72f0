// The results file's unit line, which is formatted by hand: byte for byte
// what the JSON library writes for the same object, whatever the texts hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/ResultsFile.h"
#include "platform/values/DateTime.h"

namespace helmsor::test {
namespace {

class MemFile : public AppendableFile {
 public:
  explicit MemFile(std::string* text) : text_(text) {}
  void Append(std::string_view data) override { text_->append(data); }
  const std::string& Path() const override { return path_; }

 private:
  std::string* text_;
  std::string path_ = "mem.jsonl";
};

std::string Expected(const std::string& runId, const UnitReport& u, double time) {
  nlohmann::ordered_json keys = nlohmann::ordered_json::object();
  for (const auto& [name, value] : u.keys) keys[name] = value;
  nlohmann::ordered_json line = {{"type", "unit"}, {"run", runId}, {"row", u.row}, {"keys", keys},
                                 {"action", u.action}, {"outcome", u.outcome}};
  if (!u.reason.empty()) line["reason"] = u.reason;
  line["time"] = FormatIsoDateTime(time, 'T');
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Texts of every length a line's short texts take and past a block of
// sixteen (and one long enough to grow the line), plain, and with a byte to escape (or to mend) at the start, in
// the middle and at the end.
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x7f", "\xc3\xa9", "\xff", std::string(1, '\0')};
  for (size_t n : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 40}) {
    std::string plain;
    for (size_t i = 0; i < n; ++i) plain += static_cast<char>('!' + (i * 7) % 94);
    texts.push_back(plain);
    if (n == 0) continue;
    for (const std::string& s : specials)
      for (size_t at : {size_t{0}, n / 2, n - 1}) texts.push_back(plain.substr(0, at) + s + plain.substr(at + 1));
  }
  // One that makes the line's buffer grow in the middle of a line.
  texts.push_back(std::string(5000, 'x'));
  texts.push_back(std::string(2500, 'x') + "\"" + std::string(2500, 'x'));
  return texts;
}

TEST(ResultsFile, AUnitLineIsWhatTheJsonLibraryWritesForEveryText) {
  std::string text;
  TResultsFile file(std::make_unique<MemFile>(&text));
  const double time = 46000.5;
  size_t row = 0;
  for (const std::string& t : Texts()) {
    UnitReport u;
    u.row = static_cast<int64_t>(++row);
    u.keys = {{"journal_type", t}, {t + "k", "00000000004"}};
    u.action = t;
    u.outcome = "committed";
    u.reason = t;
    text.clear();
    const std::string runId = row % 2 ? "run-1" : "run-\"2\"";
    file.WriteUnit(runId, u, time);
    EXPECT_EQ(text, Expected(runId, u, time)) << "text of " << t.size() << " bytes";
  }
}

}  // namespace
}  // namespace helmsor::test
