// Property paths of language-pack attributes, and the nested property setter.
#include <cstdlib>

#include "lang/LangCommon.h"
#include "platform/components/ComCtrls.h"
#include "platform/values/Text.h"

namespace helmsor {

namespace {

// A pack adds lines to a string list up to this many; lines past it are set
// only when the list already has them.
constexpr int kMaxPackLines = 1 << 16;

// A segment "Name_N": name before the first '_', index N (-1 when the text
// after the '_' is not a number or there is no '_').
struct Segment {
  std::string name;
  int index = -1;
  bool underscore = false;
};

Segment Split(const std::string& seg) {
  Segment s;
  size_t u = seg.find('_');
  s.name = seg.substr(0, u);
  if (u == std::string::npos) return s;
  s.underscore = true;
  std::string digits = seg.substr(u + 1);
  if (!digits.empty() && digits.size() <= 9 && digits.find_first_not_of("0123456789") == std::string::npos)
    s.index = std::atoi(digits.c_str());
  return s;
}

// The next current object for an inner segment "Items_N" or "Columns_N".
TPersistent* IndexedStep(TPersistent* cur, const Segment& s) {
  bool items = SameText(s.name, "Items");
  if (auto* coll = dynamic_cast<TCollection*>(cur)) return s.index < coll->Count() ? coll->Items(s.index) : cur;
  if (auto* lv = dynamic_cast<TListView*>(cur)) {
    if (!items) return s.index < lv->Columns().Count() ? lv->Columns().Items(s.index) : cur;
    return s.index < lv->Items().Count() ? lv->Items().Item(s.index) : cur;
  }
  if (auto* tv = dynamic_cast<TTreeView*>(cur); tv != nullptr && items)
    return s.index < tv->Items().Count() ? tv->Items().Item(s.index) : cur;
  if (dynamic_cast<TListItems*>(cur) != nullptr) return cur;
  return GetObjectPropByName(cur, s.name);
}

}  // namespace

void TComponentRead::ReadAttribute(const XmlNode& attr) {
  TPersistent* cur = FComponent;
  std::string path = attr.NodeName();
  Variant value(GetNodeText(attr));
  std::string last = path;
  if (path.find('.') != std::string::npos) {
    std::string rest = path;
    for (;;) {
      size_t dot = rest.find('.');
      std::string seg = Trim(rest.substr(0, dot));
      rest = dot == std::string::npos ? std::string() : Trim(rest.substr(dot + 1));
      if (rest.empty()) {
        last = seg;
        break;
      }
      Segment s = Split(seg);
      bool listStep = s.index >= 0 && (SameText(s.name, "Items") || SameText(s.name, "Columns"));
      if (s.underscore && !listStep) {
        last = s.name;  // the walk ends: this segment is set on the current object
        break;
      }
      cur = listStep ? IndexedStep(cur, s) : GetObjectPropByName(cur, s.name);
      if (cur == nullptr) return;
    }
  }
  Segment s = Split(last);
  TPersistent* target = cur == FComponent && s.index >= 0 ? GetObjectPropByName(FComponent, s.name) : cur;
  if (target == nullptr) return;
  if (auto* list = dynamic_cast<TStrings*>(target)) {
    // Lines up to the index are added first: bounded, so that no index (nor
    // a series of them) far past the end can exhaust memory.
    if (s.index < 0 || (s.index >= list->Count() && s.index >= kMaxPackLines)) return;
    while (list->Count() <= s.index) list->Add(std::string());
    list->Put(s.index, value.AsString());
  } else if (auto* item = dynamic_cast<TListItem*>(target); item != nullptr && SameText(s.name, "Caption")) {
    item->SetCaption(value.AsString());
  } else if (auto* node = dynamic_cast<TTreeNode*>(target); node != nullptr && SameText(s.name, "Text")) {
    node->SetText(value.AsString());
  } else {
    TrySetPropPath(target, s.name, value);
  }
}

void SetPropPath(TPersistent* object, const std::string& path, const Variant& value) {
  size_t dot = path.find('.');
  if (dot != std::string::npos) {
    std::string head = path.substr(0, dot);
    TPersistent* inner = GetObjectPropByName(object, head);
    if (inner == nullptr) throw EPropertyError("Property " + head + " does not exist or holds no object");
    SetPropPath(inner, path.substr(dot + 1), value);
    return;
  }
  const TPropInfo* p = GetPropInfo(object, path);
  if (p == nullptr) return;
  Variant v = value;
  if (p->type->kind == TTypeKind::Integer) {
    int64_t n;
    TIdentToInt conv = FindIdentToInt(*p->type);
    if (conv != nullptr && v.IsString() && conv(v.AsString(), &n)) v = Variant(n);
  } else if (p->type->kind == TTypeKind::Enumeration || p->type->kind == TTypeKind::Set) {
    VarType t = v.Type();
    if (t != VarType::SmallInt && t != VarType::Integer && t != VarType::Byte) v = Variant(Trim(v.AsString()));
  }
  SetPropValue(object, path, v);
}

bool TrySetPropPath(TPersistent* object, const std::string& path, const Variant& value) {
  try {
    SetPropPath(object, path, value);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TPersistent* GetObjectPropByName(const TPersistent* object, const std::string& name) {
  return GetObjectProp(object, name);
}

std::string GetNodeText(const XmlNode& node) {
  return node.Kind() == XmlNodeKind::Attribute ? node.Text() : std::string();
}

}  // namespace helmsor
