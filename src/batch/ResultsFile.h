// TResultsFile: a run's results file in JSON Lines, one object a line: first
// the run and its parameters, then one line for every unit of work as it
// ends, last the summary. Every line is handed to the operating system as it
// is written, so a run that is killed leaves the record of every unit it
// finished; a reader takes a file without a summary line as a run that did
// not close.
//
// Owns the open file. Texts are UTF-8. A line that cannot be written raises
// EInOutError naming the file; the lines before it stay whole.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "helmsor/HostHooks.h"
#include "platform/os/Env.h"
#include "platform/values/DateTime.h"

namespace helmsor {

class TResultsFile {
 public:
  explicit TResultsFile(std::unique_ptr<AppendableFile> file) : file_(std::move(file)) {}
  const std::string& Path() const { return file_->Path(); }

  // The first line; fields holds the run's parameters.
  void WriteRun(const std::string& runId, nlohmann::ordered_json fields, double time);
  void WriteUnit(const std::string& runId, const UnitReport& unit, double time);
  // Unit lines written from Gather to Deliver are held and handed to the
  // system together, in one write: the lines of a group whose commit has
  // returned, which would otherwise cost a write each. Deliver raises as a
  // line's write does, the file keeping the lines before the gathered ones;
  // TakeGathered then hands the gathered lines over for another file.
  void Gather() {
    gathering_ = true;
    gathered_.clear();
  }
  void Deliver();
  std::string TakeGathered();
  // Lines as TakeGathered gave them, written as they are.
  void WriteLines(std::string_view lines) { file_->Append(lines); }
  void WriteSummary(const std::string& runId, const RunOutcome& outcome, double time);
  // The summary line as WriteSummary writes it, with its line end.
  static std::string SummaryLine(const std::string& runId, const RunOutcome& outcome, double time);

 private:
  void WriteLine(const nlohmann::ordered_json& line);
  std::unique_ptr<AppendableFile> file_;
  std::string unitLine_;  // the buffer of every unit line
  bool gathering_ = false;
  std::string gathered_;  // the unit lines held since Gather
  // The head every unit line of the run unitLineRun_ begins with.
  std::string unitLineRun_, unitLineHead_;
  std::string timeText_;  // a unit line's time (timeOfText_), through the memo of its second
  double timeOfText_ = 0;
  StampMemo timeMemo_;
};

}  // namespace helmsor
