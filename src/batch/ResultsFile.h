// TResultsFile: a run's results file in JSON Lines, one object a line: first
// the run and its parameters, then one line for every unit of work as it
// ends, last the summary. Unit lines are held until WriteHeld hands them to
// the operating system together (the lines of one commit, one system call);
// every other line is handed over as it is written, so a run that is killed
// leaves the record of every unit whose lines were written; a reader takes a
// file without a summary line as a run that did not close.
//
// Owns the open file. Texts are UTF-8. A write that fails raises EInOutError
// naming the file; the lines before it stay whole, and held lines stay held
// (TakeHeld hands them on to another file).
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
  // Formats a unit's line and holds it for WriteHeld.
  void WriteUnit(const std::string& runId, const UnitReport& unit, double time);
  bool HasHeld() const { return !held_.empty(); }
  // Hands every held line to the operating system in one write.
  void WriteHeld();
  // The held lines, for the file that takes the record on; none stay held.
  std::string TakeHeld();
  void Hold(std::string lines) { held_.append(lines); }
  void WriteSummary(const std::string& runId, const RunOutcome& outcome, double time);
  // The summary line as WriteSummary writes it, with its line end.
  static std::string SummaryLine(const std::string& runId, const RunOutcome& outcome, double time);

 private:
  void WriteLine(const nlohmann::ordered_json& line);
  std::unique_ptr<AppendableFile> file_;
  std::string unitLine_;  // the buffer of every unit line
  std::string held_;      // unit lines not yet handed over
  // The head every unit line of the run unitLineRun_ begins with.
  std::string unitLineRun_, unitLineHead_;
  std::string timeText_;  // a unit line's time, through the memo of its second
  StampMemo timeMemo_;
};

}  // namespace helmsor
