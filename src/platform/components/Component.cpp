#include "platform/components/Component.h"

#include <algorithm>

#include "platform/values/Text.h"

namespace helmsor {

TComponent::TComponent(TComponent* owner, std::string name) : owner_(owner), name_(std::move(name)) {
  if (owner_) owner_->Insert(this);
}

TComponent::~TComponent() {
  destroying_ = true;
  DestroyComponents();
  if (owner_) owner_->Remove(this);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    // The child keeps its owner while it dies and takes itself out of the
    // list in its destructor.
    TComponent* c = components_.back();
    delete c;
  }
}

void TComponent::Remove(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
}

namespace {
Variant GetName(const TPersistent& self) { return Variant(static_cast<const TComponent&>(self).Name()); }
void SetNameProp(TPersistent& self, const Variant& v) { static_cast<TComponent&>(self).SetName(v.AsString()); }
const TTypeInfo& TypeComponentName() {
  static const TTypeInfo t{"TComponentName", TTypeKind::String, {}};
  return t;
}
}  // namespace

const TClassInfo& TComponent::StaticClass() {
  static const TClassInfo info = [] {
    TPropInfo name = StrProp("Name", TypeComponentName());
    name.get = &GetName;
    name.set = &SetNameProp;
    return TClassInfo{"TComponent", &TPersistent::StaticClass(), {name, OrdProp("Tag", TypeInteger())}};
  }();
  return info;
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

void TComponent::BeginLoading() {
  loading_ = true;
  for (TComponent* c : components_) c->BeginLoading();
}

void TComponent::EndLoading() {
  for (TComponent* c : components_) c->EndLoading();
  if (!loading_) return;
  loading_ = false;
  Loaded();
}

}  // namespace helmsor
