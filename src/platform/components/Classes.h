// TStrings and TCollection: the list objects that components publish.
//
// TStrings is a persistent list of 8-bit lines (the controls' Items, Lines,
// Tabs, Hints); the control that holds one hears of every change so that its
// selection moves as a real list control's does. TCollection owns its items
// (list-view columns, status-bar panels, grid columns); an item knows its
// collection and index.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/Persistent.h"
#include "platform/values/StringList.h"

namespace helmsor {

enum class TStringsChange { Reset, Insert, Delete, Put };

class TStrings : public TPersistent {
  HS_PUBLISHED(TStrings)
 public:
  int Count() const { return list_.Count(); }
  const std::string& operator[](int i) const { return list_[i]; }
  const TStringList& List() const { return list_; }
  int Add(const std::string& s);
  void Insert(int index, const std::string& s);
  void Delete(int index);
  void Put(int index, const std::string& s);
  void Clear();
  int IndexOf(const std::string& s) const { return list_.IndexOf(s); }
  // Lines each followed by CR LF; setting cuts at CR LF, LF or CR.
  std::string Text() const { return list_.Text(); }
  void SetText(const std::string& text);
  void Assign(const TStrings& other) { Assign(other.list_); }
  void Assign(const TStringList& lines);

  // The holder's hook: called after each change with the line it touched
  // (-1 for Reset).
  void SetOnChange(std::function<void(TStringsChange, int)> f) { onChange_ = std::move(f); }

 private:
  void Changed(TStringsChange c, int index) {
    if (onChange_) onChange_(c, index);
  }
  TStringList list_;
  std::function<void(TStringsChange, int)> onChange_;
};
HS_CLASS_TYPE(TypeStrings, "TStrings")

// A selected line's index after a change of its list, as a list control keeps
// it: -1 after a reset or when its own line was deleted or replaced.
int TrackSelection(int selected, TStringsChange change, int index);

class TCollection;

class TCollectionItem : public TPersistent {
  HS_PUBLISHED(TCollectionItem)
 public:
  TCollection* Collection() const { return collection_; }
  int Index() const;

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
};

class TCollection : public TPersistent {
  HS_PUBLISHED(TCollection)
 public:
  // makeItem: the item class of this collection.
  explicit TCollection(std::function<std::unique_ptr<TCollectionItem>()> makeItem) : makeItem_(std::move(makeItem)) {}
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
  TCollectionItem* Add();
  void Delete(int i);
  void Clear() { items_.clear(); }
  int IndexOf(const TCollectionItem* item) const;

 private:
  std::function<std::unique_ptr<TCollectionItem>()> makeItem_;
  std::vector<std::unique_ptr<TCollectionItem>> items_;
};

// A collection of items of class Item, reached typed.
template <class Item>
class TCollectionOf : public TCollection {
 public:
  TCollectionOf() : TCollection([] { return std::make_unique<Item>(); }) {}
  Item* Items(int i) const { return static_cast<Item*>(TCollection::Items(i)); }
  Item* Add() { return static_cast<Item*>(TCollection::Add()); }
};

}  // namespace helmsor
