// XmlDocument: the DOM document language packs are read with (libxml2 on
// Linux, XmlDocPosix.cpp; MSXML on Windows, XmlDocWin.cpp).
//
// A document loads from a file (read through the current Env) or from a text
// in the process code page; a load never raises: a document that does not
// parse keeps the parser's error code (non-zero) and reason and has no root.
// Parsing is safe for packs from anywhere: no network, no DTD or external
// entity is loaded and no entity is declared; a document that declares an
// entity (an entity "bomb", an external entity) or names an external DTD is
// refused as a parse error saying so, before anything is expanded or read.
// Packs may be in any encoding libxml2 reads (UTF-8, UTF-16 with its byte
// order mark, GB2312/GBK, BIG5 by their XML declaration). Names and texts
// come out in the process code page. Nodes keep their document alive.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace helmsor {

struct XmlDocData;

enum class XmlNodeKind { None, Element, Attribute, Other };

class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  XmlNodeKind Kind() const;
  std::string NodeName() const;  // with its prefix, if any
  // An attribute's value; an element's text content.
  std::string Text() const;
  int AttributeCount() const;
  XmlNode Attribute(int index) const;             // empty when out of range
  XmlNode Attribute(std::string_view name) const;  // empty when absent

 private:
  friend class XmlDocument;
  XmlNode(std::shared_ptr<XmlDocData> doc, void* node) : doc_(std::move(doc)), node_(node) {}
  std::shared_ptr<XmlDocData> doc_;
  void* node_ = nullptr;
};

class XmlDocument {
 public:
  static std::shared_ptr<XmlDocument> LoadFile(const std::string& path);
  // The bytes of a pack file, its encoding by its byte order mark or its
  // declaration (UTF-8 without either).
  static std::shared_ptr<XmlDocument> LoadBytes(const std::string& bytes);
  // The text is taken as Unicode (from the process code page); an encoding
  // named in its declaration is ignored, as it no longer applies.
  static std::shared_ptr<XmlDocument> LoadText(const std::string& text);

  int ParseErrorCode() const { return errorCode_; }  // 0: parsed
  const std::string& ParseErrorReason() const { return errorReason_; }
  XmlNode DocumentElement() const;
  // The first element in document order that "//name" selects, and the
  // attribute attr of the first element that "//name/@attr" selects. A name
  // that is not a plain XML name (no prefix) selects nothing.
  XmlNode FindElement(std::string_view name) const;
  XmlNode FindAttribute(std::string_view element, std::string_view attr) const;

 private:
  XmlDocument() = default;
  XmlNode Select(const std::string& xpathUtf8) const;
  std::shared_ptr<XmlDocData> data_;
  int errorCode_ = 0;
  std::string errorReason_;
  friend struct XmlParse;
};

}  // namespace helmsor
