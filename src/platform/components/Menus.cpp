/*
 * Publishes menus and glyph buttons, and maintains the tree of menu items. Each link of the tree
 * is held twice, as parent_ in the child and as an entry in the parent's items_, and Add and
 * Remove change both together. The destructor relies on that: deleting a child calls back into its
 * parent's Remove, which is what shrinks the list being emptied.
 */
#include "platform/components/Menus.h"

#include <algorithm>

namespace helmsor {

namespace {
const TTypeInfo& TypeNumGlyphs() {
  static const TTypeInfo t{"TNumGlyphs", TTypeKind::Integer, {}};
  return t;
}
const TTypeInfo& TypeButtonLayout() {
  static const TTypeInfo t{"TButtonLayout", TTypeKind::Enumeration,
                           {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}};
  return t;
}
const TTypeInfo& TypeBitBtnKind() {
  static const TTypeInfo t{"TBitBtnKind", TTypeKind::Enumeration,
                           {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                            "bkRetry", "bkIgnore", "bkAll"}};
  return t;
}
// Built by hand because ObjectProp yields the address of a member, while the menu holds its root
// item through a pointer. The cast to TMenu holds because only TMenu's own table, which its
// derived classes inherit, uses this entry.
TPropInfo MenuItems() {
  TPropInfo p;
  p.name = "Items";
  p.type = &TypeMenuItem();
  p.object = [](const TPersistent& s) -> TPersistent* { return &const_cast<TMenu&>(static_cast<const TMenu&>(s)).Items(); };
  return p;
}
}  // namespace

HS_CLASS_TABLE(TMenuItem, TComponent, StrProp("Caption", TypeCaption()), BoolProp("Checked"), BoolProp("Enabled", true),
               StrProp("Hint"), OrdProp("ShortCut", TypeInteger()), BoolProp("Visible", true),
               OrdProp("GroupIndex", TypeInteger()), BoolProp("RadioItem"))
HS_CLASS_TABLE(TMenu, TComponent, MenuItems())
HS_CLASS_TABLE(TMainMenu, TMenu, BoolProp("AutoMerge"), BoolProp("OwnerDraw"))
HS_CLASS_TABLE(TPopupMenu, TMenu, BoolProp("AutoPopup", true), OrdProp("Alignment", props::Alignment()), BoolProp("OwnerDraw"))
HS_CLASS_TABLE(TSpeedButton, TControl, props::Caption(), props::Font(), props::ParentFont(),
               ObjectProp<&TSpeedButton::glyph_>("Glyph", TypeBitmap()), OrdProp("NumGlyphs", TypeNumGlyphs(), 1),
               BoolProp("Flat"), OrdProp("GroupIndex", TypeInteger()), BoolProp("Down"),
               OrdProp("Layout", TypeButtonLayout()), OrdProp("Spacing", TypeInteger(), 4),
               OrdProp("Margin", TypeInteger(), -1))
HS_CLASS_TABLE(TBitBtn, TButton, ObjectProp<&TBitBtn::glyph_>("Glyph", TypeBitmap()),
               OrdProp("NumGlyphs", TypeNumGlyphs(), 1), OrdProp("Kind", TypeBitBtnKind()),
               OrdProp("Layout", TypeButtonLayout()), OrdProp("Spacing", TypeInteger(), 4),
               OrdProp("Margin", TypeInteger(), -1))

TMenuItem::~TMenuItem() {
  BeginDestroy();
  while (!items_.empty()) delete items_.back();  // each leaves this list as it goes
  // The loop above depends on this step in each child: without it the parent's items_.back() would
  // stay the same pointer and be deleted again.
  if (parent_ != nullptr) parent_->Remove(this);
}

void TMenuItem::Add(TMenuItem* item) {
  // Leaving the former parent first keeps an item out of two lists, which would both delete it.
  // Adding an item again to the same parent moves it to the end.
  if (item->parent_ != nullptr) item->parent_->Remove(item);
  item->parent_ = this;
  items_.push_back(item);
}

// Only unlinks the item and does not delete it. An item that is not in this list keeps its parent_
// unchanged.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

TMenu::TMenu(TComponent* owner, std::string name)
    : TComponent(owner, std::move(name)), items_(new TMenuItem(this)) {}

}  // namespace helmsor
