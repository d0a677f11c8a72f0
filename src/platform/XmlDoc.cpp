/*
 * Loads XML through libxml2 and gives access to its nodes, with text converted between libxml2's
 * UTF-8 and the process's code page. LoadFile and LoadText both end in XmlParse::Run, where SAX
 * hooks refuse entity declarations and external DTDs and note the reason in a Refusal. A failed
 * load still returns a document, holding an error code and reason but no data. Searches build on
 * Select, and each XmlNode carries the document's data along with its raw libxml2 node.
 */
#include "platform/XmlDoc.h"

#include <cstring>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include "platform/CodePage.h"
#include "platform/Env.h"
#include "platform/Text.h"

namespace helmsor {

// Owns the libxml2 tree and frees it once. Copying is deleted because two owners would free the
// same tree.
struct XmlDocData {
  explicit XmlDocData(xmlDocPtr d) : doc(d) {}
  ~XmlDocData() { xmlFreeDoc(doc); }
  XmlDocData(const XmlDocData&) = delete;
  XmlDocData& operator=(const XmlDocData&) = delete;
  xmlDocPtr doc;
};

namespace {

// Error codes of the loads this unit refuses itself (libxml2's are positive).
constexpr int kErrUnreadable = -1;
constexpr int kErrRefused = -2;

const char* Str(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
// libxml2 uses null for absent text, which becomes an empty string here.
std::string ToProcess(const xmlChar* s) { return s == nullptr ? std::string() : FromUtf8(Str(s)); }
std::string ToUtf8(std::string_view s) { return ConvertCodePage(std::string(s), CurrentEnv()->AnsiCodePage(), 65001); }

// What the SAX hooks found wrong (the first reason wins), and the parser's
// first error: later ones only follow from it.
struct Refusal {
  std::string reason;
  int firstCode = 0;
  std::string firstMessage;
};

// Keeps the first real error only: a nonzero firstCode marks the slot as taken, and warnings are
// passed over by level.
void OnError(void* ctx, xmlErrorPtr e) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* r = static_cast<Refusal*>(ctxt->_private);
  if (r->firstCode != 0 || e == nullptr || e->code == 0 || e->level < XML_ERR_ERROR) return;
  r->firstCode = e->code;
  // libxml2's messages end in a line break, which Trim removes before the line number is added.
  r->firstMessage = e->message != nullptr ? Trim(e->message) : "The document is not well-formed";
  if (e->line > 0) r->firstMessage += " (line " + std::to_string(e->line) + ")";
}

// Notes the reason and stops the parser. Callers must still return at once, because xmlStopParser
// does not leave the running hook.
void Refuse(void* ctx, std::string reason) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* r = static_cast<Refusal*>(ctxt->_private);
  if (r->reason.empty()) r->reason = std::move(reason) + " (line " + std::to_string(xmlSAX2GetLineNumber(ctx)) + ")";
  xmlStopParser(ctxt);
}

// Refuses both kinds of declaration; external only chooses the wording. Nothing is passed on to
// libxml2's own handler, so no entity gets registered. Built-in ones such as &amp; need no
// declaration and go on working.
void OnEntityDecl(void* ctx, const xmlChar* name, int type, const xmlChar*, const xmlChar* systemId, xmlChar*) {
  bool external = systemId != nullptr || type == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
                  type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
  Refuse(ctx, std::string(external ? "External entity" : "Entity") + " declaration \"" + Str(name) +
                  "\" is not allowed in a language pack");
}

// A DOCTYPE with just a name or an internal subset goes on to libxml2's handler. One with a public
// or system identifier is refused first.
void OnInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
  if (externalId != nullptr || systemId != nullptr) {
    Refuse(ctx, std::string("External DTD \"") + Str(systemId != nullptr ? systemId : externalId) +
                    "\" is not allowed in a language pack");
    return;
  }
  xmlSAX2InternalSubset(ctx, name, externalId, systemId);
}

// Returning null gives the parser no input to read in place of the entity.
xmlParserInputPtr OnResolveEntity(void* ctx, const xmlChar*, const xmlChar* systemId) {
  Refuse(ctx, std::string("Loading \"") + (systemId != nullptr ? Str(systemId) : "") +
                  "\" is not allowed in a language pack");
  return nullptr;
}

// Keeps libxml2 from printing XPath errors; Select reports a bad expression as an empty node.
void QuietXPathError(void*, xmlErrorPtr) {}

// xmlValidateNCName returns 0 for a valid name. Such a name holds no colon, quote, slash or
// bracket, so the Find methods can put it into an XPath expression without changing its structure.
bool IsPlainName(const std::string& utf8) { return !utf8.empty() && xmlValidateNCName(BAD_CAST utf8.c_str(), 0) == 0; }

}  // namespace

// Runs one parse with the refusing hooks and fills the document.
struct XmlParse {
  static std::shared_ptr<XmlDocument> Run(const std::string& bytes, bool ignoreEncoding) {
    std::shared_ptr<XmlDocument> out(new XmlDocument());
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
    if (ctxt == nullptr) {
      out->errorCode_ = XML_ERR_NO_MEMORY;
      out->errorReason_ = "The XML parser could not start";
      return out;
    }
    Refusal refusal;
    // The hooks receive only the parser context, so the Refusal travels in _private. It must be
    // set before parsing starts and outlive the parse.
    ctxt->_private = &refusal;
    ctxt->sax->entityDecl = &OnEntityDecl;
    ctxt->sax->internalSubset = &OnInternalSubset;
    ctxt->sax->resolveEntity = &OnResolveEntity;
    // No network, nothing loaded or substituted, quiet: errors are kept, not printed.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                (ignoreEncoding ? XML_PARSE_IGNORE_ENC : 0));
    ctxt->sax->serror = &OnError;
    // LoadText has already converted the text to UTF-8, so an encoding named in its XML
    // declaration no longer applies and must not be followed.
    if (ignoreEncoding) xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    // xmlFreeParserCtxt does not free the tree, so from here this function must free it or hand it
    // to XmlDocData.
    ctxt->myDoc = nullptr;
    // A refusal comes before the parser's own verdict, since a stopped parse may count as
    // malformed too and would hide the real reason.
    if (!refusal.reason.empty()) {
      out->errorCode_ = kErrRefused;
      out->errorReason_ = refusal.reason;
    } else if (!ctxt->wellFormed || doc == nullptr) {
      out->errorCode_ = refusal.firstCode != 0 ? refusal.firstCode : XML_ERR_DOCUMENT_EMPTY;
      out->errorReason_ = FromUtf8(refusal.firstCode != 0 ? refusal.firstMessage : "The document is empty");
    }
    if (out->errorCode_ != 0) {
      // A failed parse can leave a partial tree. With data_ left empty, DocumentElement and Select
      // return empty nodes.
      xmlFreeDoc(doc);
    } else {
      out->data_ = std::make_shared<XmlDocData>(doc);
    }
    xmlFreeParserCtxt(ctxt);
    return out;
  }
};

std::shared_ptr<XmlDocument> XmlDocument::LoadFile(const std::string& path) {
  std::string bytes;
  std::string failure;
  // A missing file gives false and other failures may throw; both become the same error code with
  // their own reason.
  try {
    if (!CurrentEnv()->ReadFile(path, &bytes)) failure = "The file " + path + " does not exist";
  } catch (const std::exception& e) {
    failure = e.what();
  }
  if (!failure.empty()) {
    std::shared_ptr<XmlDocument> out(new XmlDocument());
    out->errorCode_ = kErrUnreadable;
    out->errorReason_ = failure;
    return out;
  }
  return XmlParse::Run(bytes, false);
}

std::shared_ptr<XmlDocument> XmlDocument::LoadText(const std::string& text) {
  return XmlParse::Run(ToUtf8(text), true);
}

XmlNode XmlDocument::DocumentElement() const {
  if (!data_) return {};
  xmlNodePtr root = xmlDocGetRootElement(data_->doc);
  return root == nullptr ? XmlNode() : XmlNode(data_, root);
}

// Returns the first node of the result. An invalid expression, an empty set, or a result that is a
// number, string or boolean gives an empty node.
XmlNode XmlDocument::Select(const std::string& xpath) const {
  if (!data_ || xmlDocGetRootElement(data_->doc) == nullptr) return {};
  xmlXPathContextPtr ctx = xmlXPathNewContext(data_->doc);
  if (ctx == nullptr) return {};
  ctx->error = &QuietXPathError;
  // Relative paths start at the root element: "item" finds its children, not the root itself.
  ctx->node = xmlDocGetRootElement(data_->doc);
  XmlNode found;
  xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST xpath.c_str(), ctx);
  if (result != nullptr && result->type == XPATH_NODESET && result->nodesetval != nullptr &&
      result->nodesetval->nodeNr > 0)
    found = XmlNode(data_, result->nodesetval->nodeTab[0]);
  // Accepts null, so a failed evaluation needs no separate path.
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(ctx);
  return found;
}

// An unprefixed XPath name matches only elements in no namespace, so one under a default xmlns is
// not found.
XmlNode XmlDocument::FindElement(std::string_view name) const {
  std::string n = ToUtf8(name);
  return IsPlainName(n) ? Select("//" + n) : XmlNode();
}

// Element "form" and attribute "name" make "//form/@name". If either is not a plain name, no
// search runs.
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
  // libxml2 keeps the prefix apart from the local name; joining them gives "xml:lang" again.
  // Attributes can be read as xmlNode here because both structures share their leading fields up
  // to ns.
  if (n->ns != nullptr && n->ns->prefix != nullptr) name = ToProcess(n->ns->prefix) + ":" + name;
  return name;
}

std::string XmlNode::Text() const {
  if (node_ == nullptr) return {};
  // For an element this is the joined text of all its descendants. The buffer is newly allocated
  // and must go back through xmlFree.
  xmlChar* content = xmlNodeGetContent(static_cast<xmlNodePtr>(node_));
  std::string text = ToProcess(content);
  xmlFree(content);
  return text;
}

int XmlNode::AttributeCount() const {
  if (Kind() != XmlNodeKind::Element) return 0;
  int n = 0;
  // Namespace declarations (xmlns) are not in this list, so they are not counted.
  for (xmlAttrPtr a = static_cast<xmlNodePtr>(node_)->properties; a != nullptr; a = a->next) ++n;
  return n;
}

XmlNode XmlNode::Attribute(int index) const {
  if (Kind() != XmlNodeKind::Element || index < 0) return {};
  xmlAttrPtr a = static_cast<xmlNodePtr>(node_)->properties;
  // Counts index down while walking the list; an index past the end runs to null and gives an
  // empty node.
  for (; a != nullptr && index > 0; a = a->next) --index;
  return a == nullptr ? XmlNode() : XmlNode(doc_, a);
}

XmlNode XmlNode::Attribute(std::string_view name) const {
  if (Kind() != XmlNodeKind::Element) return {};
  for (xmlAttrPtr a = static_cast<xmlNodePtr>(node_)->properties; a != nullptr; a = a->next) {
    XmlNode candidate(doc_, a);
    // The match is exact, including case and any prefix.
    if (candidate.NodeName() == name) return candidate;
  }
  return {};
}

}  // namespace helmsor
