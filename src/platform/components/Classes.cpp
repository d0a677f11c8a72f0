/*
 * Implements a line list that reports its changes and a collection that owns its items. Each
 * TStrings method changes list_ first and then calls Changed, so the holder's hook sees the new
 * state. The holder can pass the reported change to TrackSelection to move its selected index.
 */
#include "platform/components/Classes.h"

#include <algorithm>

namespace helmsor {

const TClassInfo& TStrings::StaticClass() {
  static const TClassInfo info{"TStrings", &TPersistent::StaticClass(), {}};
  return info;
}

int TStrings::Add(const std::string& s) {
  int i = list_.Add(s);
  Changed(TStringsChange::Insert, i);
  return i;
}

void TStrings::Insert(int index, const std::string& s) {
  list_.Insert(index, s);
  Changed(TStringsChange::Insert, index);
}

void TStrings::Delete(int index) {
  list_.Delete(index);
  Changed(TStringsChange::Delete, index);
}

void TStrings::Put(int index, const std::string& s) {
  list_[index] = s;
  Changed(TStringsChange::Put, index);
}

void TStrings::Clear() {
  list_.Clear();
  Changed(TStringsChange::Reset, -1);
}

void TStrings::SetText(const std::string& text) {
  list_.SetText(text);
  Changed(TStringsChange::Reset, -1);
}

// Assigning the list to itself skips the copy but still reports a Reset.
void TStrings::Assign(const TStringList& lines) {
  if (&lines != &list_) list_.Assign(lines);
  Changed(TStringsChange::Reset, -1);
}

int TrackSelection(int selected, TStringsChange change, int index) {
  if (selected < 0) return selected;
  switch (change) {
    case TStringsChange::Reset: return -1;
    case TStringsChange::Insert: return index <= selected ? selected + 1 : selected;
    case TStringsChange::Delete: return index == selected ? -1 : index < selected ? selected - 1 : selected;
    case TStringsChange::Put: return index == selected ? -1 : selected;
  }
  return selected;
}

const TClassInfo& TCollectionItem::StaticClass() {
  static const TClassInfo info{"TCollectionItem", &TPersistent::StaticClass(), {}};
  return info;
}

int TCollectionItem::Index() const { return collection_ == nullptr ? -1 : collection_->IndexOf(this); }

const TClassInfo& TCollection::StaticClass() {
  static const TClassInfo info{"TCollection", &TPersistent::StaticClass(), {}};
  return info;
}

TCollectionItem* TCollection::Add() {
  items_.push_back(makeItem_());
  // The factory knows nothing of the collection, so the link back is set here; Index() returns -1
  // without it.
  items_.back()->collection_ = this;
  return items_.back().get();
}

// Destroys the item, so pointers to it end here. i must be in range; later items move down by one.
void TCollection::Delete(int i) { items_.erase(items_.begin() + i); }

int TCollection::IndexOf(const TCollectionItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == item) return static_cast<int>(i);
  return -1;
}

}  // namespace helmsor
