#include "platform/components/Forms.h"

namespace helmsor {

namespace {
const TTypeInfo& TypeBorderStyle() {
  static const TTypeInfo t{"TFormBorderStyle", TTypeKind::Enumeration,
                           {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
  return t;
}
const TTypeInfo& TypeBorderIcons() {
  static const TTypeInfo t{"TBorderIcons", TTypeKind::Set, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
  return t;
}
const TTypeInfo& TypePosition() {
  static const TTypeInfo t{"TPosition", TTypeKind::Enumeration,
                           {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                            "poDesktopCenter"}};
  return t;
}
}  // namespace

HS_CLASS_TABLE(TCustomForm, TWinControl)
HS_CLASS_TABLE(TForm, TCustomForm, props::Caption(), props::Font(), props::ParentFont(false), props::Color(), OrdProp("BorderStyle", TypeBorderStyle(), 2),
               OrdProp("BorderIcons", TypeBorderIcons(), 0x7), OrdProp("Position", TypePosition()),
               BoolProp("KeyPreview"), BoolProp("Scaled", true), OrdProp("ClientWidth", TypeInteger()),
               OrdProp("ClientHeight", TypeInteger()), BoolProp("Visible", false))
HS_CLASS_TABLE(TDataModule, TComponent)

void TCustomForm::Show() {
  bool wasVisible = Visible();
  SetVisible(true);
  if (!wasVisible) DoShow();
}

TScreen& Screen() {
  static TScreen screen;
  return screen;
}

void TApplication::SetShowHint(bool v) {
  if (v && !showHint_) ++hintWindows_;
  showHint_ = v;
}

TApplication& Application() {
  static TApplication app;
  return app;
}

}  // namespace helmsor
