// Menus and buttons with glyphs.
//
// A menu item is a component (owned by the window, as designed items are)
// and also a node of its menu's tree: it lists its sub-items and deletes them
// when it goes; an item that goes first leaves its parent's list. A menu owns
// its root item. Speed and bitmap buttons hold a glyph bitmap that carries
// NumGlyphs images side by side.
#pragma once

#include <vector>

#include "platform/components/Controls.h"

namespace helmsor {

class TMenuItem : public TComponent {
  HS_PUBLISHED(TMenuItem)
 public:
  using TComponent::TComponent;
  ~TMenuItem() override;
  std::string Caption() const { return Str("Caption"); }
  void SetCaption(const std::string& v) { SetStr("Caption", v); }
  int Count() const { return static_cast<int>(items_.size()); }
  TMenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
  TMenuItem* Parent() const { return parent_; }
  // Makes item the last sub-item of this one (taking it from a former parent).
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);

 private:
  TMenuItem* parent_ = nullptr;
  std::vector<TMenuItem*> items_;
};
HS_CLASS_TYPE(TypeMenuItem, "TMenuItem")

class TMenu : public TComponent {
  HS_PUBLISHED(TMenu)
 public:
  explicit TMenu(TComponent* owner = nullptr, std::string name = {});
  TMenuItem& Items() { return *items_; }
  bool OwnerDraw() const { return Ord("OwnerDraw") != 0; }
  void SetOwnerDraw(bool v) { SetOrd("OwnerDraw", v ? 1 : 0); }

 private:
  TMenuItem* items_;  // owned as a component of this menu
};

class TMainMenu : public TMenu {
  HS_CONTROL(TMainMenu, TMenu)
};
class TPopupMenu : public TMenu {
  HS_CONTROL(TPopupMenu, TMenu)
};

// Buttons with a glyph (TNumGlyphs 1 to 4 images in the one bitmap).
class TSpeedButton : public TControl {
  HS_CONTROL(TSpeedButton, TControl)
  TBitmap& Glyph() { return glyph_; }
  int NumGlyphs() const { return static_cast<int>(Ord("NumGlyphs")); }
  void SetNumGlyphs(int n) { SetOrd("NumGlyphs", n); }

 private:
  TBitmap glyph_;
};

class TBitBtn : public TButton {
  HS_CONTROL(TBitBtn, TButton)
  TBitmap& Glyph() { return glyph_; }
  int NumGlyphs() const { return static_cast<int>(Ord("NumGlyphs")); }
  void SetNumGlyphs(int n) { SetOrd("NumGlyphs", n); }

 private:
  TBitmap glyph_;
};

}  // namespace helmsor
