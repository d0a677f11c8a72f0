// TComponent: a named object owned by another, as the VCL's components.
//
// A component created with an owner is heap-allocated and belongs to it: the
// owner keeps its components in creation order and deletes them when
// destroyed. A component without an owner is owned by whoever made it. Published string properties are reached by name for the
// code converter and language packs.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace helmsor {

class TComponent {
 public:
  explicit TComponent(TComponent* owner = nullptr, std::string name = {});
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_[i]; }
  // True while the destructor runs (the VCL's csDestroying).
  bool Destroying() const { return destroying_; }

  // Published string properties by name (ignoring case). False when there is
  // no string property of that name.
  virtual bool GetStrProp(const std::string& name, std::string* value) const;
  virtual bool SetStrProp(const std::string& name, const std::string& value);

 protected:
  void BeginDestroy() { destroying_ = true; }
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
};

}  // namespace helmsor
