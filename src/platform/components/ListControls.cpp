/*
 * Publishes the list controls and the tab set, and ties each one's selected index to its list of
 * lines. The constructors set up the tie from the list's side with TrackIndex, and PropChanged
 * covers the other side by handing property writes to ClampIndex. Both calls must name the same
 * list and the same index property, or the two sides would drift apart.
 */
#include "platform/components/ListControls.h"

#include "platform/values/Text.h"

namespace helmsor {

namespace {

const TTypeInfo& TypeComboBoxStyle() {
  static const TTypeInfo t{"TComboBoxStyle", TTypeKind::Enumeration,
                           {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"}};
  return t;
}
const TTypeInfo& TypeListBoxStyle() {
  static const TTypeInfo t{"TListBoxStyle", TTypeKind::Enumeration,
                           {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"}};
  return t;
}

}  // namespace

// Style is not in this table, yet Style() and SetStyle() of this class look it up by name. A class
// derived from it has to publish Style, as the combo and list boxes do, or those calls throw
// EPropertyError.
HS_CLASS_TABLE(TCustomListControl, TWinControl, ObjectProp<&TCustomListControl::items_>("Items", TypeStrings()),
               OrdProp("ItemIndex", TypeInteger(), -1))
HS_CLASS_TABLE(TCustomComboBox, TCustomListControl, OrdProp("Style", TypeComboBoxStyle()))
HS_CLASS_TABLE(TComboBox, TCustomComboBox, props::Text(), props::Font(), props::ParentFont(), props::Color(clWindow),
               props::ImeName(), OrdProp("DropDownCount", TypeInteger(), 8), BoolProp("Sorted"),
               OrdProp("MaxLength", TypeInteger()))
HS_CLASS_TABLE(TCustomListBox, TCustomListControl, OrdProp("Style", TypeListBoxStyle()))
HS_CLASS_TABLE(TListBox, TCustomListBox, props::Font(), props::ParentFont(), props::Color(clWindow), props::ImeName(),
               BoolProp("MultiSelect"), BoolProp("Sorted"))
HS_CLASS_TABLE(TTabSet, TWinControl, ObjectProp<&TTabSet::tabs_>("Tabs", TypeStrings()),
               OrdProp("TabIndex", TypeInteger(), -1), props::Font(), props::ParentFont(), BoolProp("AutoScroll", true))

TCustomListControl::TCustomListControl(TComponent* owner, std::string name) : TWinControl(owner, std::move(name)) {
  TrackIndex(items_, "ItemIndex");
}
void TCustomListControl::PropChanged(const TPropInfo& p) { ClampIndex(p, items_, "ItemIndex"); }

TTabSet::TTabSet(TComponent* owner, std::string name) : TWinControl(owner, std::move(name)) {
  // The extra argument is what sets tabs apart from list controls: a new non-empty list selects
  // its first tab instead of nothing.
  TrackIndex(tabs_, "TabIndex", true);
}
void TTabSet::PropChanged(const TPropInfo& p) { ClampIndex(p, tabs_, "TabIndex"); }

}  // namespace helmsor
