// TComponent: a named object owned by another, as the VCL's components.
//
// A component created with an owner is heap-allocated and belongs to it: the
// owner keeps its components in creation order and deletes them when
// destroyed. A component without an owner is owned by whoever made it. Its
// published properties (Name, Tag and those of derived classes) are reached
// by name through platform/components/TypInfo.h, for the code converter and language
// packs. While a window design is being read the component is Loading; the
// reader ends that with EndLoading, which calls Loaded on every component.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components/Persistent.h"

namespace helmsor {

class TComponent : public TPersistent {
  HS_PUBLISHED(TComponent)
 public:
  explicit TComponent(TComponent* owner = nullptr, std::string name = {});
  virtual ~TComponent();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_[i]; }
  // True while the destructor runs (the VCL's csDestroying).
  bool Destroying() const { return destroying_; }

  // The owned component of that name (ignoring case); nullptr when none.
  TComponent* FindComponent(std::string_view name) const;
  int64_t Tag() const { return Ord("Tag"); }
  void SetTag(int64_t v) { SetOrd("Tag", v); }

  // The component state csLoading: set for this component and everything it
  // owns by BeginLoading; EndLoading clears it and calls Loaded on each, the
  // owned components first, in ownership order.
  bool Loading() const { return loading_; }
  void BeginLoading();
  void EndLoading();

 protected:
  void BeginDestroy() { destroying_ = true; }
  // After the design has been read (the component is no longer Loading).
  virtual void Loaded() {}
  // Deletes the owned components now (newest first); a derived class calls it
  // when its components refer to members that die before this base.
  void DestroyComponents();

 private:
  void Insert(TComponent* c) { components_.push_back(c); }
  void Remove(TComponent* c);

  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;  // not owning: each child is deleted by the owner's destructor
  bool destroying_ = false;
  bool loading_ = false;
};

}  // namespace helmsor
