// TLangReader and the component readers of LangCommon.h.
#include "lang/LangCommon.h"
#include "platform/components/Forms.h"
#include "platform/components/ListControls.h"
#include "platform/values/Text.h"

namespace helmsor {

void TComponentRead::ReadItem(const Variant& index) {
  XmlNode attr;
  switch (index.Type()) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte: attr = FNode.Attribute(static_cast<int>(index.AsInt())); break;
    case VarType::String:
    case VarType::WideString: attr = FNode.Attribute(index.AsString()); break;
    default: break;
  }
  if (attr) ReadAttribute(attr);
}

void TComponentRead::ReadAll() {
  int n = FNode.AttributeCount();
  // The integer variant makes ReadItem choose the attribute by position, so the attributes are
  // applied in document order.
  for (int i = 0; i < n; ++i) ReadItem(Variant(i));
}

void TCustomComboBoxRead::ReadAll() {
  // The cast is unchecked and relies on CreateReader having tested the component's class;
  // SetComponent must not put another kind here.
  auto* combo = static_cast<TCustomComboBox*>(FComponent);
  int saved = combo->ItemIndex();
  TComponentRead::ReadAll();
  // Restored last, so the selection from before the read wins over whatever the attributes did to
  // it.
  combo->SetItemIndex(saved);
}

void TwwDBCustomComboBoxRead::ReadAll() {
  bool has = GetPropInfo(FComponent, "ItemIndex") != nullptr;
  int64_t saved = has ? GetOrdProp(FComponent, "ItemIndex") : -1;
  TComponentRead::ReadAll();
  // The setter that swallows errors is used, so an index that can't be restored doesn't end the
  // walk over the other components.
  if (has) TrySetPropPath(FComponent, "ItemIndex", Variant(saved));
}

std::shared_ptr<ILangRead> TReaderFactory::CreateReader(TComponent* component, const XmlNode& node) {
  // Tested by class name and ahead of the cast below, so a component matching both gets the reader
  // that goes through the published property.
  if (component->InheritsFrom("TwwDBCustomComboBox")) return std::make_shared<TwwDBCustomComboBoxRead>(component, node);
  if (dynamic_cast<TCustomComboBox*>(component) != nullptr)
    return std::make_shared<TCustomComboBoxRead>(component, node);
  return std::make_shared<TComponentRead>(component, node);
}

void TLangReader::ReadComponent(TComponent* component) {
  if (component == nullptr) return;
  // A form or data module can be read twice: the root's attributes first, then the element of its
  // own name, which wins where both set the same property. One owned by another component takes
  // the root's attributes too.
  if (component->InheritsFrom("TCustomForm") || component->InheritsFrom("TDataModule")) {
    XmlNode root = FXMLDoc ? FXMLDoc->DocumentElement() : XmlNode();
    if (root) ReadNode(component, root);
  }
  if (!component->Name().empty() && !IsExcluded(component->Name())) {
    XmlNode node = FindComponentNode(component->Name());
    if (node) ReadNode(component, node);
  }
  // Reached for unnamed components as well, so what they own is still translated.
  for (int i = 0; i < component->ComponentCount(); ++i) ReadComponent(component->Components(i));
}

void TLangReader::ReadNode(TComponent* c, const XmlNode& n) {
  // The events enclose each element read, so they come twice for a form that has both the root and
  // an element of its own.
  DoBeforeLoad(c, n);
  TReaderFactory::CreateReader(c, n)->ReadAll();
  DoAfterLoad(c, n);
}

XmlNode TLangReader::FindComponentNode(const std::string& name) const {
  return FXMLDoc ? FXMLDoc->FindElement(name) : XmlNode();
}

bool TLangReader::IsExcluded(const std::string& name) const {
  std::string n = Trim(name);
  // Blanks around either name and letter case are ignored: " edit1 " excludes Edit1.
  for (const std::string& e : FExcludeList.Lines())
    if (SameText(Trim(e), n)) return true;
  return false;
}

void TLangReader::SetExcludeList(const TStringList* list) {
  if (list == nullptr) FExcludeList.Clear();
  else FExcludeList.Assign(*list);
}

void TLangReader::DoAfterLoad(TComponent* c, const XmlNode& n) {
  if (FAfterLoad) FAfterLoad(c, n);
}

void TLangReader::DoBeforeLoad(TComponent* c, const XmlNode& n) {
  if (FBeforeLoad) FBeforeLoad(c, n);
}

}  // namespace helmsor
