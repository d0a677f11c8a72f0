// List view, tree view and status bar with their columns, items, nodes and
// panels.
//
// List-view items and tree nodes are not collection items: TListItems and
// TTreeNodes are lists of their own (a path "Items_N" on them selects
// nothing further). Tree nodes are reached by absolute index, the order in
// which an expanded tree shows them (a node, then its children).
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Controls.h"

namespace helmsor {

class TListColumn : public TCollectionItem {
  HS_PUBLISHED(TListColumn)
 public:
  std::string Caption() const { return Str("Caption"); }
  void SetCaption(const std::string& v) { SetStr("Caption", v); }
};
class TListColumns : public TCollectionOf<TListColumn> {
  HS_PUBLISHED(TListColumns)
};

class TListItem : public TPersistent {
  HS_PUBLISHED(TListItem)
 public:
  std::string Caption() const { return Str("Caption"); }
  void SetCaption(const std::string& v) { SetStr("Caption", v); }
  TStrings& SubItems() { return subItems_; }

 private:
  TStrings subItems_;
};

class TListItems : public TPersistent {
  HS_PUBLISHED(TListItems)
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
  TListItem* Add();
  void Delete(int i) { items_.erase(items_.begin() + i); }
  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TListItem>> items_;
};

class TListView : public TWinControl {
  HS_CONTROL(TListView, TWinControl)
  TListColumns& Columns() { return columns_; }
  TListItems& Items() { return items_; }

 private:
  TListColumns columns_;
  TListItems items_;
};

class TTreeNodes;

class TTreeNode : public TPersistent {
  HS_PUBLISHED(TTreeNode)
 public:
  std::string Text() const { return Str("Text"); }
  void SetText(const std::string& v) { SetStr("Text", v); }
  TTreeNode* Parent() const { return parent_; }
  int Count() const { return static_cast<int>(children_.size()); }
  TTreeNode* Item(int i) const { return children_.at(static_cast<size_t>(i)); }
  int AbsoluteIndex() const;

 private:
  friend class TTreeNodes;
  TTreeNodes* owner_ = nullptr;
  TTreeNode* parent_ = nullptr;
  std::vector<TTreeNode*> children_;  // owned by owner_
};

class TTreeNodes : public TPersistent {
  HS_PUBLISHED(TTreeNodes)
 public:
  int Count() const { return static_cast<int>(nodes_.size()); }
  // By absolute index.
  TTreeNode* Item(int i) const { return nodes_.at(static_cast<size_t>(i)).get(); }
  // A new last top-level node, or a new last child of parent.
  TTreeNode* Add(const std::string& text) { return AddChild(nullptr, text); }
  TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
  // Deletes the node with its descendants.
  void Delete(TTreeNode* node);
  void Clear() { nodes_.clear(); }
  int IndexOf(const TTreeNode* node) const;

 private:
  std::vector<std::unique_ptr<TTreeNode>> nodes_;  // in absolute order
};

class TTreeView : public TWinControl {
  HS_CONTROL(TTreeView, TWinControl)
  TTreeNodes& Items() { return items_; }

 private:
  TTreeNodes items_;
};

class TStatusPanel : public TCollectionItem {
  HS_PUBLISHED(TStatusPanel)
 public:
  std::string Text() const { return Str("Text"); }
  void SetText(const std::string& v) { SetStr("Text", v); }
};
class TStatusPanels : public TCollectionOf<TStatusPanel> {
  HS_PUBLISHED(TStatusPanels)
};

class TStatusBar : public TWinControl {
  HS_CONTROL(TStatusBar, TWinControl)
  TStatusPanels& Panels() { return panels_; }

 private:
  TStatusPanels panels_;
};

}  // namespace helmsor
