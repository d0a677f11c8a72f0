// LangCommon: the language-pack reader and the property-path setter.
//
// A pack is an XML document: its root element's attributes apply to the
// window being read, an element named after a component applies to that
// component (the first such element in the document), and every attribute
// names a property path ("Font.Charset", "Items_2", "Columns.Items_0.Title.
// Caption") whose text is assigned. A reader never raises for what a pack
// holds: attributes that name nothing, or values that do not convert, are
// skipped. The reader holds the document; the controller owns the reader.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "helmsor/Variant.h"
#include "platform/components/Component.h"
#include "platform/values/StringList.h"
#include "platform/xml/XmlDoc.h"

namespace helmsor {

using TLoadComponentEvent = std::function<void(TComponent* xComponent, const XmlNode& xComponentNode)>;

// Reads one pack element into one component.
class ILangRead {
 public:
  virtual ~ILangRead() = default;
  virtual TComponent* GetComponent() const = 0;
  virtual XmlNode GetNode() const = 0;
  virtual void SetComponent(TComponent* c) = 0;
  virtual void SetNode(const XmlNode& n) = 0;
  // An integer variant takes the attribute at that position, a text the
  // attribute of that name; anything else reads nothing.
  virtual void ReadItem(const Variant& index) = 0;
  // Every attribute of the node, first to last.
  virtual void ReadAll() = 0;
};

class TComponentRead : public ILangRead {
 public:
  TComponentRead(TComponent* component, XmlNode node) : FComponent(component), FNode(std::move(node)) {}
  TComponent* GetComponent() const override { return FComponent; }
  XmlNode GetNode() const override { return FNode; }
  void SetComponent(TComponent* c) override { FComponent = c; }
  void SetNode(const XmlNode& n) override { FNode = n; }
  void ReadItem(const Variant& index) override;
  void ReadAll() override;

 protected:
  // Applies one attribute: its name is the property path, its text the value.
  virtual void ReadAttribute(const XmlNode& attr);
  TComponent* FComponent;  // not owned
  XmlNode FNode;
};

// Combo boxes keep their selected index across the read (rewriting a line
// of the list loses the selection).
class TCustomComboBoxRead : public TComponentRead {
 public:
  using TComponentRead::TComponentRead;
  void ReadAll() override;
};
// The same for combo boxes of the InfoPower pack, when a build has them:
// their selection is the published ItemIndex.
class TwwDBCustomComboBoxRead : public TComponentRead {
 public:
  using TComponentRead::TComponentRead;
  void ReadAll() override;
};

class TReaderFactory {
 public:
  static std::shared_ptr<ILangRead> CreateReader(TComponent* component, const XmlNode& node);
};

class TLangReader {
 public:
  explicit TLangReader(std::shared_ptr<XmlDocument> doc) : FXMLDoc(std::move(doc)) {}
  virtual ~TLangReader() = default;
  TLangReader(const TLangReader&) = delete;
  TLangReader& operator=(const TLangReader&) = delete;

  // The component and, recursively, everything it owns (exclusion skips a
  // component's own element, not the descent).
  virtual void ReadComponent(TComponent* component);
  XmlNode FindComponentNode(const std::string& name) const;
  bool IsExcluded(const std::string& name) const;
  void SetExcludeList(const TStringList* list);

  TLoadComponentEvent FBeforeLoad, FAfterLoad;

 protected:
  virtual void DoAfterLoad(TComponent* c, const XmlNode& n);
  virtual void DoBeforeLoad(TComponent* c, const XmlNode& n);

 private:
  void ReadNode(TComponent* c, const XmlNode& n);
  std::shared_ptr<XmlDocument> FXMLDoc;
  TStringList FExcludeList;
};

// Sets a nested published property ("Font.Name"): raises EPropertyError when
// an inner segment names no object, does nothing when the last names no
// property, and otherwise writes through the generic writer (identifiers of
// registered integer types such as colours and character sets first).
void SetPropPath(TPersistent* object, const std::string& path, const Variant& value);
// SetPropPath, false when it raised (the error is swallowed).
bool TrySetPropPath(TPersistent* object, const std::string& path, const Variant& value);
// The object of the published class property of that name; nullptr when none.
TPersistent* GetObjectPropByName(const TPersistent* object, const std::string& name);
// An attribute's text; "" for any other node.
std::string GetNodeText(const XmlNode& node);

}  // namespace helmsor
