#include "HostRun.h"

#include <iostream>

namespace btsvr {

namespace {

std::atomic<bool> g_stop{false};

class Observer : public helmsor::RunObserver {
 public:
  void UnitEnded(const helmsor::UnitReport& u) override {
    if (u.outcome == "rolled_back" || u.outcome == "failed_before" || u.outcome == "in_doubt") {
      ++failed;
      if (failedUnits.size() < kFailedUnitsKept) failedUnits.push_back(u);
    }
    if (!preview) return;
    if (collectPreview) {
      previewRows.push_back(u);
      return;
    }
    std::cout << "  " << u.row;
    for (const auto& [name, value] : u.keys) std::cout << " " << name << "=" << value;
    std::cout << "  " << (u.outcome == "previewed" ? u.action : u.outcome);
    if (!u.reason.empty()) std::cout << " (" << u.reason << ")";
    std::cout << "\n";
  }
  void RunClosed(const helmsor::RunOutcome& o) override { outcome = o; }
  helmsor::RunOutcome outcome;
  bool preview = false;            // print the units as they come
  std::atomic<int64_t> failed{0};  // units of the current run that did not commit
  std::vector<helmsor::UnitReport> failedUnits, previewRows;
  bool collectPreview = false;     // keep a preview's units for the JSON report instead
};

Observer& TheObserver() {
  static Observer observer;
  return observer;
}

}  // namespace

helmsor::HostHooks HostHooksFor(const helmsor::RunOptions& options) {
  TheObserver().preview = options.preview;
  helmsor::HostHooks h;
  h.dialogs = nullptr;  // no user watches a batch server: messages go to the log, questions answer Abort
  h.progress = TerminalProgressPainter();
  h.runOptions = &options;
  h.stopRequest = &g_stop;
  h.runObserver = &TheObserver();
  return h;
}

const helmsor::RunOutcome& LastOutcome() { return TheObserver().outcome; }
void ForgetOutcome() {
  TheObserver().outcome = helmsor::RunOutcome{};
  TheObserver().failed = 0;
  TheObserver().failedUnits.clear();
  TheObserver().previewRows.clear();
}
int64_t UnitsRolledBackSoFar() { return TheObserver().failed; }
const std::vector<helmsor::UnitReport>& FailedUnits() { return TheObserver().failedUnits; }
void CollectPreviewRows(bool collect) { TheObserver().collectPreview = collect; }
const std::vector<helmsor::UnitReport>& PreviewRows() { return TheObserver().previewRows; }

bool RequestStop() { return g_stop.exchange(true); }

}  // namespace btsvr
