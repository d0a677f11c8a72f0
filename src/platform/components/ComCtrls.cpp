/*
 * Declares the published properties of the list view, tree view and status bar classes, and
 * implements their item and node lists. TTreeNodes owns all nodes in one flat vector kept in
 * absolute order, while parent_ and children_ are plain pointers describing the tree on top of it.
 * AddChild and Delete must keep both views in step.
 */
#include "platform/components/ComCtrls.h"

namespace helmsor {

namespace {
const TTypeInfo& TypeViewStyle() {
  static const TTypeInfo t{"TViewStyle", TTypeKind::Enumeration, {"vsIcon", "vsSmallIcon", "vsList", "vsReport"}};
  return t;
}
const TTypeInfo& TypePanelStyle() {
  static const TTypeInfo t{"TStatusPanelStyle", TTypeKind::Enumeration, {"psText", "psOwnerDraw"}};
  return t;
}
const TTypeInfo& TypePanelBevel() {
  static const TTypeInfo t{"TStatusPanelBevel", TTypeKind::Enumeration, {"pbNone", "pbLowered", "pbRaised"}};
  return t;
}
HS_CLASS_TYPE(TypeListColumns, "TListColumns")
HS_CLASS_TYPE(TypeListItems, "TListItems")
HS_CLASS_TYPE(TypeTreeNodes, "TTreeNodes")
HS_CLASS_TYPE(TypeStatusPanels, "TStatusPanels")
}  // namespace

// The second argument matches the base class in the header: columns and panels are collection
// items, while list items and tree nodes derive from TPersistent directly.
HS_CLASS_TABLE(TListColumn, TCollectionItem, StrProp("Caption", TypeCaption()), OrdProp("Width", TypeInteger(), 50),
               OrdProp("Alignment", props::Alignment()), BoolProp("AutoSize"), OrdProp("ImageIndex", TypeInteger(), -1))
HS_CLASS_TABLE(TListColumns, TCollection)
HS_CLASS_TABLE(TListItem, TPersistent, StrProp("Caption"), OrdProp("ImageIndex", TypeInteger(), -1),
               ObjectProp<&TListItem::subItems_>("SubItems", TypeStrings()), BoolProp("Checked"))
HS_CLASS_TABLE(TListItems, TPersistent)
HS_CLASS_TABLE(TListView, TWinControl, ObjectProp<&TListView::columns_>("Columns", TypeListColumns()),
               ObjectProp<&TListView::items_>("Items", TypeListItems()), OrdProp("ViewStyle", TypeViewStyle()),
               props::Font(), props::ParentFont(), props::Color(clWindow), BoolProp("ReadOnly"), BoolProp("RowSelect"))
HS_CLASS_TABLE(TTreeNode, TPersistent, StrProp("Text"), OrdProp("ImageIndex", TypeInteger(), -1),
               OrdProp("SelectedIndex", TypeInteger(), -1))
HS_CLASS_TABLE(TTreeNodes, TPersistent)
HS_CLASS_TABLE(TTreeView, TWinControl, ObjectProp<&TTreeView::items_>("Items", TypeTreeNodes()), props::Font(),
               props::ParentFont(), props::Color(clWindow), BoolProp("ReadOnly"), BoolProp("ShowLines", true))
HS_CLASS_TABLE(TStatusPanel, TCollectionItem, StrProp("Text"), OrdProp("Width", TypeInteger(), 50),
               OrdProp("Alignment", props::Alignment()), OrdProp("Bevel", TypePanelBevel(), 1),
               OrdProp("Style", TypePanelStyle()))
HS_CLASS_TABLE(TStatusPanels, TCollection)
HS_CLASS_TABLE(TStatusBar, TWinControl, ObjectProp<&TStatusBar::panels_>("Panels", TypeStatusPanels()), props::Font(),
               props::ParentFont(), props::Color(), BoolProp("SimplePanel"), StrProp("SimpleText"), BoolProp("SizeGrip", true))

TListItem* TListItems::Add() {
  // The vector holds pointers, so a returned item keeps its address while the list grows, until it
  // is deleted or cleared.
  items_.push_back(std::make_unique<TListItem>());
  return items_.back().get();
}

// Searches the owner's list on each call rather than storing a position, so inserts and deletes
// need no renumbering.
int TTreeNode::AbsoluteIndex() const { return owner_ == nullptr ? -1 : owner_->IndexOf(this); }

int TTreeNodes::IndexOf(const TTreeNode* node) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].get() == node) return static_cast<int>(i);
  return -1;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) {
  // The new node goes after the last descendant of its parent (or at the end).
  size_t at = nodes_.size();
  // In the order A, A1, A1a, B, a new child of A walks down to A1a at index 2 and goes in at 3,
  // before B. The parent must belong to this list.
  if (parent != nullptr) {
    const TTreeNode* last = parent;
    while (!last->children_.empty()) last = last->children_.back();
    at = static_cast<size_t>(IndexOf(last)) + 1;
  }
  auto node = std::make_unique<TTreeNode>();
  node->owner_ = this;
  node->parent_ = parent;
  node->SetText(text);
  TTreeNode* raw = node.get();
  // This must follow the walk above: otherwise the walk would end at the new node, which IndexOf
  // cannot find yet, and the position would come out as 0.
  if (parent != nullptr) parent->children_.push_back(raw);
  nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  return raw;
}

// Each recursive call removes its node from node->children_, which is what ends the loop. Taking
// children from the back avoids shifting the rest. The node must not be null.
void TTreeNodes::Delete(TTreeNode* node) {
  while (!node->children_.empty()) Delete(node->children_.back());
  // The parent's pointer goes before the node is destroyed, or it would be left dangling.
  if (node->parent_ != nullptr) std::erase(node->parent_->children_, node);
  int i = IndexOf(node);
  // Erasing the owning pointer destroys the node, so the caller's pointer is no longer valid. The
  // index is looked up after the children are gone.
  if (i >= 0) nodes_.erase(nodes_.begin() + i);
}

}  // namespace helmsor
