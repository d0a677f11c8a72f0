// Windows and data modules of the headless component model, and the
// process-wide screen fonts and application settings windows change.
//
// A form is shown by Show (Visible becomes True and DoShow runs each time it
// becomes visible); drawing it is the host's. A data module is a non-visual
// container of components (the batch data module is one). Screen() and
// Application() live for the process; they are touched on the thread that
// runs the windows only.
#pragma once

#include "platform/components/Controls.h"

namespace helmsor {

class TCustomForm : public TWinControl {
  HS_PUBLISHED(TCustomForm)
 public:
  using TWinControl::TWinControl;
  void Show();
  void Hide() { SetVisible(false); }

 protected:
  // Each time the form becomes visible (the OnShow event).
  virtual void DoShow() {}
};

// Border styles by ordinal: bsNone, bsSingle, bsSizeable, bsDialog,
// bsToolWindow, bsSizeToolWin; BorderIcons bits: biSystemMenu, biMinimize,
// biMaximize, biHelp; Position: poDesigned, poDefault, poDefaultPosOnly,
// poDefaultSizeOnly, poScreenCenter, poDesktopCenter.
class TForm : public TCustomForm {
  HS_CONTROL(TForm, TCustomForm)
};

class TDataModule : public TComponent {
  HS_PUBLISHED(TDataModule)
 public:
  using TComponent::TComponent;
};

class TScreen {
 public:
  TFont& IconFont() { return iconFont_; }
  TFont& HintFont() { return hintFont_; }
  TFont& MenuFont() { return menuFont_; }

 private:
  TFont iconFont_, hintFont_, menuFont_;
};
TScreen& Screen();

class TApplication {
 public:
  bool ShowHint() const { return showHint_; }
  // Turning hints on (again) makes a new hint window, which takes the
  // screen's hint font as it is then: HintWindowCount counts them.
  void SetShowHint(bool v);
  int HintWindowCount() const { return hintWindows_; }

 private:
  bool showHint_ = true;
  int hintWindows_ = 1;
};
TApplication& Application();

}  // namespace helmsor
