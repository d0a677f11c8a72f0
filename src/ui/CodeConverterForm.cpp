// The code converter's window conversion: the window, the process-wide fonts,
// then each owned component by its properties and its class.
#include "lib/StrUtils.h"
#include "platform/components/ComCtrls.h"
#include "platform/components/Forms.h"
#include "platform/components/Grids.h"
#include "platform/components/ListControls.h"
#include "platform/components/Menus.h"
#include "platform/values/Text.h"
#include "platform/components/TypInfo.h"
#include "ui/CodeConverter.h"

namespace helmsor {

namespace {

using Converter = void (TCodeConverter::*)(TComponent*, TConvertType);
// Ties a converter to the property name that can hold it back; components without an ExceptList
// entry need no names and use kOrder.
struct PropertyConverter {
  const char* property;  // what an ExceptList entry names to hold it back
  Converter run;
};
// The order of a component held back by an ExceptList entry.
constexpr PropertyConverter kExceptOrder[] = {
    {"Caption", &TCodeConverter::ConvertCaption}, {"Hint", &TCodeConverter::ConvertHint},
    {"Font", &TCodeConverter::ConvertFont},       {"TitleFont", &TCodeConverter::ConvertTitleFont},
    {"Items", &TCodeConverter::ConvertItems},     {"Lines", &TCodeConverter::ConvertLines},
    {"Style", &TCodeConverter::ConvertStyle},     {"Panels", &TCodeConverter::ConvertPanels},
};
// The order of every other component.
constexpr Converter kOrder[] = {
    &TCodeConverter::ConvertFont,  &TCodeConverter::ConvertTitleFont, &TCodeConverter::ConvertCaption,
    &TCodeConverter::ConvertHint,  &TCodeConverter::ConvertItems,     &TCodeConverter::ConvertLines,
    &TCodeConverter::ConvertStyle, &TCodeConverter::ConvertPanels,
};

// True for the two types that recode text. ctBig5Font is not one of them, though it still changes
// fonts and styles.
bool Translating(TConvertType t) { return t == ctBig5ToGB || t == ctGBToBig5; }

}  // namespace

void TCodeConverter::ConvertWindowCaption(TControl* control) {
  // Null arrives from ConvertForm when the form is not a TControl.
  if (control == nullptr || FOSCodePage != "950" || !FTranslator) return;
  control->SetCaption(ConvertGBToBig5(control->Caption()));
}

// Each type but ctBig5ToGB takes the GB to BIG5 way, so callers test Translating first.
std::string TCodeConverter::Converted(TConvertType type, const std::string& s) {
  return type == ctBig5ToGB ? ConvertBig5ToGB(s) : ConvertGBToBig5(s);
}

// The window itself gets its caption and hint converted, then the shared screen fonts are set,
// then each component the form owns is handled by its properties and its class. The loop does not
// descend into components owned by those components.
void TCodeConverter::ConvertForm(TComponent* form, const std::string& exceptSwitch, bool deep) {
  if (!FTranslator || form == nullptr) return;
  const TConvertType t = FUIConvertType;
  ConvertWindowCaption(dynamic_cast<TControl*>(form));
  ConvertHint(form, t);
  SetTypeFont(t, &Screen().IconFont());
  SetTypeFont(t, &Screen().HintFont());
  SetTypeFont(t, &Screen().MenuFont());
  // Twice inverted: unchanged, but the hint window is made again with the new font.
  Application().SetShowHint(!Application().ShowHint());
  Application().SetShowHint(!Application().ShowHint());
  if (t == ctNone) return;

  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* c = form->Components(i);
    if (!exceptSwitch.empty()) {
      const std::string name = UpperCase(c->Name());
      const std::string* entry = nullptr;
      // Names are compared in upper case and the first matching entry wins; later entries for the
      // same component have no effect.
      for (const std::string& e : FExceptList.Lines())
        if (UpperCase(GetField(e, "\x03", 1)) == name) {
          entry = &e;
          break;
        }
      if (entry != nullptr) {
        // Done even when the entry names no property: with ParentFont off, the component keeps its
        // own font instead of following its parent's.
        if (IsPublishedProp(c, "ParentFont")) SetOrdProp(c, "ParentFont", 0);
        // A converter runs unless the entry names its property anywhere
        // (a plain substring test over the whole upper-cased entry).
        if (!GetField(*entry, "\x03", 2).empty()) {
          // An entry for Edit1 naming TitleFont holds back Font as well, because FONT is part of
          // TITLEFONT. The component name belongs to the searched text too.
          const std::string held = UpperCase(*entry);
          for (const PropertyConverter& pc : kExceptOrder)
            if (held.find(UpperCase(pc.property)) == std::string::npos) (this->*pc.run)(c, t);
        }
        // Skips the class steps along with kOrder, so the columns, tabs, tree nodes or cells of a
        // component with an entry are not converted by them.
        continue;
      }
    }
    for (Converter run : kOrder) (this->*run)(c, t);
    // Runs last, so for a combo box the style chosen there replaces the one ConvertStyle has just
    // set.
    ConvertClass(c, t, deep);
  }
}

// The first branch that fits the class, the type and deep is taken. A type that does not recode
// text can reach the menu branch alone.
void TCodeConverter::ConvertClass(TComponent* c, TConvertType t, bool deep) {
  if (auto* lv = dynamic_cast<TListView*>(c); lv != nullptr && Translating(t)) {
    for (int k = 0; k < lv->Columns().Count(); ++k) {
      TListColumn* col = lv->Columns().Items(k);
      col->SetCaption(Converted(t, col->Caption()));
      for (int i = 0; i < lv->Items().Count(); ++i) {
        TListItem* item = lv->Items().Item(i);
        // Column 0 stands for the item's caption and column k for sub-item k - 1, so column 2
        // converts SubItems()[1]. Each text is thus recoded once, and rows with fewer sub-items
        // than columns are skipped by the bound test.
        if (k == 0)
          item->SetCaption(Converted(t, item->Caption()));
        else if (k - 1 < item->SubItems().Count())
          item->SubItems().Put(k - 1, Converted(t, item->SubItems()[k - 1]));
      }
    }
  } else if (auto* tabs = dynamic_cast<TTabSet*>(c); tabs != nullptr && Translating(t)) {
    // Saved because rewriting the tab list may move the current tab.
    int index = tabs->TabIndex();
    tabs->Tabs().SetText(Converted(t, tabs->Tabs().Text()));
    tabs->SetTabIndex(index);
  } else if (auto* combo = dynamic_cast<TComboBox*>(c); combo != nullptr && Translating(t)) {
    if (combo->Style() != 1) combo->SetStyle(3);  // simple combo boxes draw no list
    if (combo->ItemIndex() < 0) combo->SetItemIndex(0);
  } else if (auto* menu = dynamic_cast<TMenu*>(c);
             menu != nullptr && (dynamic_cast<TPopupMenu*>(c) != nullptr || dynamic_cast<TMainMenu*>(c) != nullptr)) {
    // No Translating test here: with ctBig5Font the menus must be owner-drawn too.
    menu->SetOwnerDraw(true);
  } else if (auto* nav = dynamic_cast<TDBNavigator*>(c); nav != nullptr && Translating(t)) {
    for (int i = 0; i < nav->Hints().Count(); ++i) nav->Hints().Put(i, Converted(t, nav->Hints()[i]));
  } else if (auto* tree = dynamic_cast<TTreeView*>(c); tree != nullptr && Translating(t) && deep) {
    for (int i = 0; i < tree->Items().Count(); ++i)
      tree->Items().Item(i)->SetText(Converted(t, tree->Items().Item(i)->Text()));
  } else if (auto* grid = dynamic_cast<TStringGrid*>(c); grid != nullptr && Translating(t) && deep) {
    // Starts at 0, so fixed heading rows and columns are converted along with the data.
    for (int col = 0; col < grid->ColCount(); ++col)
      for (int row = 0; row < grid->RowCount(); ++row) grid->SetCells(col, row, Converted(t, grid->Cells(col, row)));
  }
}

}  // namespace helmsor
