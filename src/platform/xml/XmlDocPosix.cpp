// Documents and nodes of XmlDoc.h: the root, the two look-ups, node names,
// texts and attributes.
#include <libxml/xpath.h>

#include "platform/xml/XmlInternal.h"

namespace helmsor {

namespace {

void QuietXPathError(void*, xmlErrorPtr) {}

// A name without prefix: nothing else may reach an XPath expression.
bool IsPlainName(const std::string& utf8) { return !utf8.empty() && xmlValidateNCName(BAD_CAST utf8.c_str(), 0) == 0; }

}  // namespace

XmlNode XmlDocument::DocumentElement() const {
  if (!data_) return {};
  xmlNodePtr root = xmlDocGetRootElement(data_->doc);
  return root == nullptr ? XmlNode() : XmlNode(data_, root);
}

XmlNode XmlDocument::Select(const std::string& xpath) const {
  if (!data_ || xmlDocGetRootElement(data_->doc) == nullptr) return {};
  xmlXPathContextPtr ctx = xmlXPathNewContext(data_->doc);
  if (ctx == nullptr) return {};
  ctx->error = &QuietXPathError;
  ctx->node = xmlDocGetRootElement(data_->doc);
  XmlNode found;
  xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx);
  if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr &&
      result->nodesetval->nodeNr > 0)
    found = XmlNode(data_, result->nodesetval->nodeTab[0]);
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(ctx);
  return found;
}

XmlNode XmlDocument::FindElement(std::string_view name) const {
  std::string n = ToUtf8(name);
  return IsPlainName(n) ? Select("//" + n) : XmlNode();
}

XmlNode XmlDocument::FindAttribute(std::string_view element, std::string_view attr) const {
  std::string e = ToUtf8(element), a = ToUtf8(attr);
  return IsPlainName(e) && IsPlainName(a) ? Select("//" + e + "/@" + a) : XmlNode();
}

XmlNodeKind XmlNode::Kind() const {
  if (node_ == nullptr) return XmlNodeKind::None;
  switch (static_cast<xmlNodePtr>(node_)->type) {
    case XML_ELEMENT_NODE: return XmlNodeKind::Element;
    case XML_ATTRIBUTE_NODE: return XmlNodeKind::Attribute;
    default: return XmlNodeKind::Other;
  }
}

std::string XmlNode::NodeName() const {
  if (node_ == nullptr) return {};
  auto* n = static_cast<xmlNodePtr>(node_);
  std::string name = ToProcess(n->name);
  if (n->ns != nullptr && n->ns->prefix != nullptr) name = ToProcess(n->ns->prefix) + ":" + name;
  return name;
}

std::string XmlNode::Text() const {
  if (node_ == nullptr) return {};
  xmlChar* content = xmlNodeGetContent(static_cast<xmlNodePtr>(node_));
  std::string text = ToProcess(content);
  xmlFree(content);
  return text;
}

int XmlNode::AttributeCount() const {
  if (Kind() != XmlNodeKind::Element) return 0;
  int n = 0;
  for (xmlAttrPtr a = static_cast<xmlNodePtr>(node_)->properties; a != nullptr; a = a->next) ++n;
  return n;
}

XmlNode XmlNode::Attribute(int index) const {
  if (Kind() != XmlNodeKind::Element || index < 0) return {};
  xmlAttrPtr a = static_cast<xmlNodePtr>(node_)->properties;
  for (; a != nullptr && index > 0; a = a->next) --index;
  return a == nullptr ? XmlNode() : XmlNode(doc_, a);
}

XmlNode XmlNode::Attribute(std::string_view name) const {
  if (Kind() != XmlNodeKind::Element) return {};
  for (xmlAttrPtr a = static_cast<xmlNodePtr>(node_)->properties; a != nullptr; a = a->next) {
    XmlNode candidate(doc_, a);
    if (candidate.NodeName() == name) return candidate;
  }
  return {};
}

}  // namespace helmsor
