// TfrmStatus: the progress window of a batch run.
//
// A window of the server-side run whose converter and language controller
// use the client configuration, as every form's do: a caption, a label naming the running job and a gauge. It
// has no window of its own: it draws through the progress painter the host
// offers (helmsor/HostHooks.h), and draws nothing when there is none. The
// caption and label follow the kind of work ("B" batch, "R" report, "T"
// review, anything else generic) and come from the "TfrmStatus" language
// pack when it holds them. Made with CreateForm (ui/QVForm.h).
#pragma once

#include <cstdint>
#include <string>

#include "helmsor/HostHooks.h"
#include "ui/QVForm.h"

namespace helmsor {

class TfrmStatus : public TQVForm {
  HS_PUBLISHED(TfrmStatus)

 public:
  // painter: nullptr takes the host's (if any).
  explicit TfrmStatus(TComponent* owner = nullptr, ProgressPainter* painter = nullptr);
  ~TfrmStatus() override;

  TBevel* Bevel1;
  TGauge* StatusBar;
  TLabel* Label1;

  // Caption, label and range for the kind of work; resets the gauge and
  // shows the window (converting it the first time).
  void StartProgress(const std::string& kind, const std::string& text, int64_t minValue, int64_t maxValue);
  // One step; the gauge stops at its maximum.
  void StepProgress();

  const std::string& Label() const { return Label1->Caption(); }
  int64_t Progress() const { return StatusBar->Progress(); }
  int64_t MaxValue() const { return StatusBar->MaxValue(); }
  bool Shown() const { return Visible(); }

 private:
  ProgressPainter* painter_;
};

}  // namespace helmsor
