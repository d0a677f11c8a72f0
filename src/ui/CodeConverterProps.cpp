// The code converter's font rule and property converters.
#include "lib/StrUtils.h"
#include "platform/components/ComCtrls.h"
#include "platform/components/ListControls.h"
#include "platform/values/Text.h"
#include "platform/components/TypInfo.h"
#include "ui/CodeConverter.h"

namespace helmsor {

namespace {

// Windows character set numbers, as a font's Charset takes them.
constexpr int kGB2312Charset = 134;
constexpr int kBig5Charset = 136;

// A combo box with items keeps its selection across a rewrite of its list.
TComboBox* ComboWithItems(TComponent* c) {
  auto* combo = dynamic_cast<TComboBox*>(c);
  return combo != nullptr && combo->Items().Count() > 0 ? combo : nullptr;
}

}  // namespace

void TCodeConverter::SetTypeFont(TConvertType type, TFont* font) {
  if (font == nullptr) return;
  font->SetName("SimSun");
  font->SetCharset(type == ctGBToBig5 || type == ctBig5Font ? kBig5Charset : kGB2312Charset);
}

bool TCodeConverter::HasTypedProperty(const TPersistent* c, const std::string& propName,
                                      const std::string& typeName) {
  const TPropInfo* p = GetPropInfo(c, propName);
  // The type test is what makes the casts after GetObjectProp valid in the converters below: a
  // property with the right name but another type is refused.
  return p != nullptr && p->type != nullptr && SameText(p->type->name, typeName);
}

// Goes through ConvertValue so that ctNone, ctBig5Font or an absent translator gives the text back
// unchanged.
std::string TCodeConverter::ConvertText(TConvertType type, const std::string& s) {
  return ConvertValue(type, Variant(s)).AsString();
}

void TCodeConverter::ConvertStrProp(TComponent* c, const char* name, TConvertType type) {
  std::string v = GetStrPropByName(c, name);
  // An empty text is not written back, so the property's setter does not run for nothing.
  if (!v.empty()) SetStrPropByName(c, name, ConvertText(type, v));
}

void TCodeConverter::ConvertCaption(TComponent* c, TConvertType type) { ConvertStrProp(c, "Caption", type); }

void TCodeConverter::ConvertHint(TComponent* c, TConvertType type) {
  ConvertStrProp(c, "Hint", type);
  ConvertStrProp(c, "ButtonHint", type);
}

void TCodeConverter::ConvertFont(TComponent* c, TConvertType type) {
  // The font object is changed in place through the pointer; nothing is assigned back to the
  // property.
  if (HasTypedProperty(c, "Font", "TFont")) SetTypeFont(type, static_cast<TFont*>(GetObjectProp(c, "Font")));
}

void TCodeConverter::ConvertTitleFont(TComponent* c, TConvertType type) {
  if (HasTypedProperty(c, "TitleFont", "TFont"))
    SetTypeFont(type, static_cast<TFont*>(GetObjectProp(c, "TitleFont")));
}

void TCodeConverter::ConvertList(TComponent* c, const char* name, TConvertType type) {
  if (!HasTypedProperty(c, name, "TStrings")) return;
  auto* list = static_cast<TStrings*>(GetObjectProp(c, name));
  TComboBox* combo = ComboWithItems(c);
  // Read before SetText, since rewriting the list may clear the selection; -1 means nothing was
  // selected.
  int selected = combo != nullptr ? combo->ItemIndex() : -1;
  // The list is recoded as one text. Restoring the selection by index relies on the lines keeping
  // their number and order.
  list->SetText(ConvertText(type, list->Text()));
  if (combo != nullptr) combo->SetItemIndex(selected);
}

void TCodeConverter::ConvertItems(TComponent* c, TConvertType type) { ConvertList(c, "Items", type); }

void TCodeConverter::ConvertLines(TComponent* c, TConvertType type) { ConvertList(c, "Lines", type); }

void TCodeConverter::ConvertStyle(TComponent* c, TConvertType type) {
  // ctBig5Font passes this test: its texts stay as they are, but the lists still become
  // owner-drawn.
  if (type == ctNone) return;
  if (HasTypedProperty(c, "Style", "TComboBoxStyle")) {
    TComboBox* combo = ComboWithItems(c);
    int selected = combo != nullptr ? combo->ItemIndex() : -1;
    // Read once, before either write, so both tests see the old style: 0 becomes 4, 2 becomes 3,
    // and other styles stay.
    int64_t style = GetOrdProp(c, "Style");
    // Drop-down becomes owner-drawn variable, drop-down list owner-drawn fixed.
    if (style == 0) SetOrdProp(c, "Style", 4);
    if (style == 2) SetOrdProp(c, "Style", 3);
    // A style change may drop the selection; it is put back only when it is gone, and an index
    // that survived is left alone.
    if (combo != nullptr && combo->ItemIndex() < 0) combo->SetItemIndex(selected);
  } else if (HasTypedProperty(c, "Style", "TListBoxStyle")) {
    // A standard list box becomes owner-drawn with fixed item height; list boxes with another
    // style are left alone.
    if (GetOrdProp(c, "Style") == 0) SetOrdProp(c, "Style", 1);
  }
}

void TCodeConverter::ConvertPanels(TComponent* c, TConvertType type) {
  if (!HasTypedProperty(c, "Panels", "TStatusPanels")) return;
  auto* panels = static_cast<TStatusPanels*>(GetObjectProp(c, "Panels"));
  // Each panel's text is recoded separately, so the number of panels does not change.
  for (int i = 0; i < panels->Count(); ++i) panels->Items(i)->SetText(ConvertText(type, panels->Items(i)->Text()));
}

}  // namespace helmsor
