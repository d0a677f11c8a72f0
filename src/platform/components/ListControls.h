// Combo boxes, list boxes and tab sets: controls that show a list of lines
// and select one of them.
//
// Their selection follows their list as the real controls' does: it moves
// when lines are inserted or deleted before it and is lost (-1) when the list
// is replaced or the selected line itself is deleted or rewritten; an index
// outside the list selects nothing. Readers and converters that rewrite the
// lines save and restore the index for that reason.
#pragma once

#include "platform/components/Controls.h"

namespace helmsor {

// A control that shows Items and selects ItemIndex, in the style Style (each
// derived class publishes Style with its own type).
class TCustomListControl : public TWinControl {
  HS_PUBLISHED(TCustomListControl)
 public:
  explicit TCustomListControl(TComponent* owner = nullptr, std::string name = {});
  TStrings& Items() { return items_; }
  int ItemIndex() const { return static_cast<int>(Ord("ItemIndex")); }
  void SetItemIndex(int i) { SetOrd("ItemIndex", i); }
  int Style() const { return static_cast<int>(Ord("Style")); }
  void SetStyle(int s) { SetOrd("Style", s); }

 protected:
  void PropChanged(const TPropInfo& p) override;
  TStrings items_;
};

// The styles by ordinal: csDropDown, csSimple, csDropDownList,
// csOwnerDrawFixed, csOwnerDrawVariable.
class TCustomComboBox : public TCustomListControl {
  HS_CONTROL(TCustomComboBox, TCustomListControl)
};
class TComboBox : public TCustomComboBox {
  HS_CONTROL(TComboBox, TCustomComboBox)
};

// The styles by ordinal: lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable.
class TCustomListBox : public TCustomListControl {
  HS_CONTROL(TCustomListBox, TCustomListControl)
};
class TListBox : public TCustomListBox {
  HS_CONTROL(TListBox, TCustomListBox)
};

// A tab set selects its first tab when its list is replaced by a non-empty one.
class TTabSet : public TWinControl {
  HS_PUBLISHED(TTabSet)
 public:
  explicit TTabSet(TComponent* owner = nullptr, std::string name = {});
  TStrings& Tabs() { return tabs_; }
  int TabIndex() const { return static_cast<int>(Ord("TabIndex")); }
  void SetTabIndex(int i) { SetOrd("TabIndex", i); }

 protected:
  void PropChanged(const TPropInfo& p) override;

 private:
  TStrings tabs_;
};

}  // namespace helmsor
