#include "platform/Component.h"

#include <algorithm>

#include "platform/Text.h"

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
    // The child's destructor calls Remove on this object, which shortens the list and so ends the
    // loop.
    delete c;
  }
}

void TComponent::Remove(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) components_.erase(it);
}

bool TComponent::GetStrProp(const std::string& name, std::string* value) const {
  if (!SameText(name, "Name")) return false;
  *value = name_;
  return true;
}

bool TComponent::SetStrProp(const std::string& name, const std::string& value) {
  if (!SameText(name, "Name")) return false;
  name_ = value;
  return true;
}

}  // namespace helmsor
