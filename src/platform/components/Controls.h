// Controls of the headless component model: property holders, no drawing.
//
// Every control has a text (published as Caption or Text where the class
// publishes it), a font and a place; which of them a class publishes follows
// the platform's classes, because the code converter and language packs ask
// "has it a published Font?" (a bevel has none). The table entries shared by
// many classes are in namespace props.
#pragma once

#include <memory>
#include <string>

#include "platform/components/Classes.h"
#include "platform/components/Component.h"
#include "platform/components/Graphics.h"

namespace helmsor {

class TControl : public TComponent {
  HS_PUBLISHED(TControl)
 public:
  using TComponent::TComponent;
  // The window text: what Caption or Text publish.
  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& text) { text_ = text; }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  std::string Hint() const { return Str("Hint"); }
  void SetHint(const std::string& v) { SetStr("Hint", v); }
  bool Visible() const { return Ord("Visible") != 0; }
  void SetVisible(bool v) { SetOrd("Visible", v ? 1 : 0); }

 private:
  std::string text_;
  TFont font_;
};

// Controls that are windows (take the focus, may have an input method).
class TWinControl : public TControl {
  HS_PUBLISHED(TWinControl)
 public:
  using TControl::TControl;

 protected:
  // For controls that select a line of their list by the ordinal property
  // `index`: the selection follows the list's changes (TrackSelection); with
  // firstOnReset a replaced non-empty list selects its first line.
  void TrackIndex(TStrings& list, const char* index, bool firstOnReset = false);
  // From PropChanged: an index written outside the list selects nothing.
  void ClampIndex(const TPropInfo& changed, const TStrings& list, const char* index);
};

namespace props {
TPropInfo Caption();  // the control's text as "Caption" (TCaption)
TPropInfo Text();     // the control's text as "Text" (TCaption)
TPropInfo Font();     // the control's font (TFont)
TPropInfo ParentFont(bool def = true);
TPropInfo Color(TColor def = clBtnFace);
TPropInfo ImeName();  // "TImeName", empty
const TTypeInfo& Alignment();  // taLeftJustify, taRightJustify, taCenter
}  // namespace props

#define HS_CONTROL(Class, Base) \
  HS_PUBLISHED(Class)           \
 public:                        \
  using Base::Base;

class TLabel : public TControl {
  HS_CONTROL(TLabel, TControl)
};
class TBevel : public TControl {
  HS_CONTROL(TBevel, TControl)
};
class TButton : public TWinControl {
  HS_CONTROL(TButton, TWinControl)
};
class TCheckBox : public TWinControl {
  HS_CONTROL(TCheckBox, TWinControl)
};
class TPanel : public TWinControl {
  HS_CONTROL(TPanel, TWinControl)
};
class TGroupBox : public TWinControl {
  HS_CONTROL(TGroupBox, TWinControl)
};
class TEdit : public TWinControl {
  HS_CONTROL(TEdit, TWinControl)
  const std::string& Text() const { return Caption(); }
};

class TMemo : public TWinControl {
  HS_CONTROL(TMemo, TWinControl)
  TStrings& Lines() { return lines_; }

 private:
  TStrings lines_;
};

// The gauge keeps Progress inside [MinValue, MaxValue]. A run steps it once
// per row, so its three properties are looked up once per gauge, not by name
// on every step.
class TGauge final : public TControl {
  HS_CONTROL(TGauge, TControl)
  int64_t MinValue() const { return OrdOf(Props().min); }
  int64_t MaxValue() const { return OrdOf(Props().max); }
  int64_t Progress() const { return OrdOf(Props().progress); }
  void SetMinValue(int64_t v) { WriteProp(Props().min, Variant(v)); }
  void SetMaxValue(int64_t v) { WriteProp(Props().max, Variant(v)); }
  void SetProgress(int64_t v) { WriteProp(Props().progress, Variant(v)); }
  // What SetProgress(Progress() + d) leaves, without the generic write.
  void AddProgress(int64_t d);

 protected:
  void PropChanged(const TPropInfo& p) override;

 private:
  struct GaugeProps {
    const TPropInfo &min, &max, &progress;
  };
  const GaugeProps& Props() const;
  mutable std::unique_ptr<GaugeProps> props_;
};

}  // namespace helmsor
