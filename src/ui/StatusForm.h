// TfrmStatus: the progress window of a batch run.
//
// It has no window of its own: it draws through the progress painter the host
// offers (helmsor/HostHooks.h), and draws nothing when there is none. The
// caption and label follow the kind of work ("B" batch, "R" report, "T"
// review, anything else generic).
#pragma once

#include <cstdint>
#include <string>

#include "helmsor/HostHooks.h"

namespace helmsor {

class TfrmStatus {
 public:
  // painter: nullptr takes the host's (if any).
  explicit TfrmStatus(ProgressPainter* painter = nullptr);
  ~TfrmStatus();
  TfrmStatus(const TfrmStatus&) = delete;
  TfrmStatus& operator=(const TfrmStatus&) = delete;

  void StartProgress(const std::string& kind, const std::string& text, int64_t minValue, int64_t maxValue);
  // One step; the gauge stops at its maximum.
  void StepProgress();

  const std::string& Caption() const { return caption_; }
  const std::string& Label() const { return label_; }
  int64_t Progress() const { return progress_; }
  int64_t MaxValue() const { return max_; }
  bool Shown() const { return shown_; }

 private:
  ProgressPainter* painter_;
  std::string caption_;
  std::string label_;
  int64_t min_ = 0, max_ = 100, progress_ = 0;
  bool shown_ = false;
};

}  // namespace helmsor
