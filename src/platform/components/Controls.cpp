#include "platform/components/Controls.h"

#include <algorithm>

#include "platform/values/Text.h"

namespace helmsor {

namespace props {

namespace {
TPropInfo TextProp(const char* name) {
  TPropInfo p = StrProp(name, TypeCaption());
  p.get = [](const TPersistent& s) { return Variant(static_cast<const TControl&>(s).Caption()); };
  p.set = [](TPersistent& s, const Variant& v) { static_cast<TControl&>(s).SetCaption(v.AsString()); };
  return p;
}
}  // namespace

TPropInfo Caption() { return TextProp("Caption"); }
TPropInfo Text() { return TextProp("Text"); }

TPropInfo Font() {
  TPropInfo p;
  p.name = "Font";
  p.type = &TypeFont();
  p.object = [](const TPersistent& s) -> TPersistent* {
    return &const_cast<TControl&>(static_cast<const TControl&>(s)).Font();
  };
  return p;
}

TPropInfo ParentFont(bool def) { return BoolProp("ParentFont", def); }
TPropInfo Color(TColor def) { return OrdProp("Color", TypeColor(), def); }

TPropInfo ImeName() {
  static const TTypeInfo t{"TImeName", TTypeKind::String, {}};
  return StrProp("ImeName", t);
}

const TTypeInfo& Alignment() {
  static const TTypeInfo t{"TAlignment", TTypeKind::Enumeration, {"taLeftJustify", "taRightJustify", "taCenter"}};
  return t;
}

}  // namespace props

namespace {
const TTypeInfo& TypeBevelShape() {
  static const TTypeInfo t{"TBevelShape", TTypeKind::Enumeration,
                           {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"}};
  return t;
}
const TTypeInfo& TypeBevelStyle() {
  static const TTypeInfo t{"TBevelStyle", TTypeKind::Enumeration, {"bsLowered", "bsRaised"}};
  return t;
}
const TTypeInfo& TypeGaugeKind() {
  static const TTypeInfo t{"TGaugeKind", TTypeKind::Enumeration,
                           {"gkText", "gkHorizontalBar", "gkVerticalBar", "gkPie", "gkNeedle"}};
  return t;
}
}  // namespace

const TClassInfo& TControl::StaticClass() {
  static const TClassInfo info{"TControl", &TComponent::StaticClass(),
                               {OrdProp("Left", TypeInteger()), OrdProp("Top", TypeInteger()),
                                OrdProp("Width", TypeInteger()), OrdProp("Height", TypeInteger()),
                                StrProp("Hint"), BoolProp("ShowHint"), BoolProp("Visible", true),
                                BoolProp("Enabled", true)}};
  return info;
}

const TClassInfo& TWinControl::StaticClass() {
  static const TClassInfo info{"TWinControl", &TControl::StaticClass(), {}};
  return info;
}

void TWinControl::TrackIndex(TStrings& list, const char* index, bool firstOnReset) {
  list.SetOnChange([this, &list, index, firstOnReset](TStringsChange c, int i) {
    int next = TrackSelection(static_cast<int>(Ord(index)), c, i);
    if (firstOnReset && c == TStringsChange::Reset && list.Count() > 0) next = 0;
    StoreOrd(index, next);
  });
}

void TWinControl::ClampIndex(const TPropInfo& changed, const TStrings& list, const char* index) {
  if (!SameText(changed.name, index)) return;
  int64_t i = Ord(index);
  if (i < -1 || i >= list.Count()) StoreOrd(index, -1);
}

HS_CLASS_TABLE(TLabel, TControl, props::Caption(), props::Font(), props::ParentFont(), props::Color(), OrdProp("Alignment", props::Alignment()),
         BoolProp("AutoSize", true), BoolProp("Transparent"), BoolProp("WordWrap"))
HS_CLASS_TABLE(TBevel, TControl, OrdProp("Shape", TypeBevelShape()), OrdProp("Style", TypeBevelStyle()))
HS_CLASS_TABLE(TButton, TWinControl, props::Caption(), props::Font(), props::ParentFont(), BoolProp("Default"), BoolProp("Cancel"),
         OrdProp("ModalResult", TypeInteger()))
HS_CLASS_TABLE(TCheckBox, TWinControl, props::Caption(), props::Font(), props::ParentFont(), props::Color(), BoolProp("Checked"))
HS_CLASS_TABLE(TPanel, TWinControl, props::Caption(), props::Font(), props::ParentFont(), props::Color(), OrdProp("Alignment", props::Alignment(), 2))
HS_CLASS_TABLE(TGroupBox, TWinControl, props::Caption(), props::Font(), props::ParentFont(), props::Color())
HS_CLASS_TABLE(TEdit, TWinControl, props::Text(), props::Font(), props::ParentFont(), props::Color(clWindow), props::ImeName(),
         OrdProp("MaxLength", TypeInteger()), BoolProp("ReadOnly"))
HS_CLASS_TABLE(TMemo, TWinControl, ObjectProp<&TMemo::lines_>("Lines", TypeStrings()), props::Font(), props::ParentFont(),
         props::Color(clWindow), props::ImeName(), BoolProp("ReadOnly"), BoolProp("WordWrap", true))
HS_CLASS_TABLE(TGauge, TControl, OrdProp("Kind", TypeGaugeKind(), 1), OrdProp("MinValue", TypeInteger(), 0),
         OrdProp("MaxValue", TypeInteger(), 100), OrdProp("Progress", TypeInteger(), 0),
         OrdProp("BackColor", TypeColor(), clWhite), OrdProp("ForeColor", TypeColor(), clBlack), props::Font(),
         props::ParentFont(), BoolProp("ShowText", true))

const TGauge::GaugeProps& TGauge::Props() const {
  if (!props_) {
    auto find = [this](const char* name) -> const TPropInfo& {
      const TPropInfo* p = ClassType().Find(name);
      if (p == nullptr) throw EPropertyError(std::string(ClassName()) + " has no property " + name);
      return *p;
    };
    props_ = std::make_unique<GaugeProps>(GaugeProps{find("MinValue"), find("MaxValue"), find("Progress")});
  }
  return *props_;
}

void TGauge::AddProgress(int64_t d) {
  StoreProp(Props().progress, Variant(std::clamp(Progress() + d, MinValue(), MaxValue())));
}

void TGauge::PropChanged(const TPropInfo& p) {
  const GaugeProps& g = Props();
  if (&p == &g.min && MaxValue() < MinValue()) StoreProp(g.max, Variant(MinValue()));
  if (&p == &g.max && MinValue() > MaxValue()) StoreProp(g.min, Variant(MaxValue()));
  StoreProp(g.progress, Variant(std::clamp(Progress(), MinValue(), MaxValue())));
}

}  // namespace helmsor
