// Parsing language packs with libxml2: the hooks that refuse DTDs and entity
// declarations, and the loads of XmlDocument.
#include <libxml/SAX2.h>
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>

#include "platform/values/Text.h"
#include "platform/xml/XmlGuard.h"
#include "platform/xml/XmlInternal.h"

namespace helmsor {

namespace {

// Error codes of the loads this unit refuses itself (libxml2's are positive).
constexpr int kErrUnreadable = -1;
constexpr int kErrRefused = -2;

static_assert(kMaxXmlDocumentBytes <= static_cast<size_t>(INT_MAX));

// What the SAX hooks found wrong (the first reason wins), and the parser's
// first error: later ones only follow from it.
struct Refusal {
  std::string reason;
  int firstCode = 0;
  std::string firstMessage;
};

void OnError(void* ctx, xmlErrorPtr e) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* r = static_cast<Refusal*>(ctxt->_private);
  if (r->firstCode != 0 || e == nullptr || e->code == 0 || e->level < XML_ERR_ERROR) return;
  r->firstCode = e->code;
  r->firstMessage = e->message != nullptr ? Trim(e->message) : "The document is not well-formed";
  if (e->line > 0) r->firstMessage += " (line " + std::to_string(e->line) + ")";
}

void Refuse(void* ctx, std::string reason) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  auto* r = static_cast<Refusal*>(ctxt->_private);
  if (r->reason.empty()) r->reason = std::move(reason) + " (line " + std::to_string(xmlSAX2GetLineNumber(ctx)) + ")";
  xmlStopParser(ctxt);
}

void OnEntityDecl(void* ctx, const xmlChar* name, int type, const xmlChar*, const xmlChar* systemId, xmlChar*) {
  bool external = systemId != nullptr || type == XML_EXTERNAL_GENERAL_PARSED_ENTITY ||
                  type == XML_EXTERNAL_GENERAL_UNPARSED_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
  Refuse(ctx, std::string(external ? "External entity" : "Entity") + " declaration \"" + Str(name) +
                  "\" is not allowed in a language pack");
}

void OnInternalSubset(void* ctx, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
  if (externalId != nullptr || systemId != nullptr) {
    Refuse(ctx, std::string("External DTD \"") + Str(systemId != nullptr ? systemId : externalId) +
                    "\" is not allowed in a language pack");
    return;
  }
  xmlSAX2InternalSubset(ctx, name, externalId, systemId);
}

xmlParserInputPtr OnResolveEntity(void* ctx, const xmlChar*, const xmlChar* systemId) {
  Refuse(ctx, std::string("Loading \"") + (systemId != nullptr ? Str(systemId) : "") +
                  "\" is not allowed in a language pack");
  return nullptr;
}

// Errors libxml2 raises outside the parser's own context (the encoding
// conversion, its input layer) go to the thread's structured handler, which
// would print them on stderr: while a document is parsed they come here.
class ErrorsToHandler {
 public:
  explicit ErrorsToHandler(xmlParserCtxtPtr ctxt)
      : handler_(xmlStructuredError), context_(xmlStructuredErrorContext) {
    xmlSetStructuredErrorFunc(ctxt, &OnError);
  }
  ~ErrorsToHandler() { xmlSetStructuredErrorFunc(context_, handler_); }
  ErrorsToHandler(const ErrorsToHandler&) = delete;
  ErrorsToHandler& operator=(const ErrorsToHandler&) = delete;

 private:
  xmlStructuredErrorFunc handler_;
  void* context_;
};

}  // namespace

std::shared_ptr<XmlDocument> XmlParse::Run(const std::string& bytes, bool ignoreEncoding) {
    std::shared_ptr<XmlDocument> out(new XmlDocument());
    // The refusals Windows makes too (size, DTD, entities), before the parser
    // sees the bytes; the hooks below stay as the parser's own line of defence.
    if (std::string why = XmlRefusal(bytes); !why.empty()) {
      out->errorCode_ = kErrRefused;
      out->errorReason_ = FromUtf8(why);
      return out;
    }
    const int length = static_cast<int>(bytes.size());  // at most kMaxXmlDocumentBytes
    xmlParserCtxtPtr ctxt = xmlCreateMemoryParserCtxt(bytes.data(), length);
    if (ctxt == nullptr) {
      out->errorCode_ = XML_ERR_NO_MEMORY;
      out->errorReason_ = "The XML parser could not start";
      return out;
    }
    Refusal refusal;
    ctxt->_private = &refusal;
    ctxt->sax->entityDecl = &OnEntityDecl;
    ctxt->sax->internalSubset = &OnInternalSubset;
    ctxt->sax->resolveEntity = &OnResolveEntity;
    // No network, nothing loaded or substituted, quiet: errors are kept, not printed.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                (ignoreEncoding ? XML_PARSE_IGNORE_ENC : 0));
    ctxt->sax->serror = &OnError;
    ErrorsToHandler quiet(ctxt);
    if (ignoreEncoding) xmlSwitchEncoding(ctxt, XML_CHAR_ENCODING_UTF8);
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    if (!refusal.reason.empty()) {
      out->errorCode_ = kErrRefused;
      out->errorReason_ = refusal.reason;
    } else if (!ctxt->wellFormed || doc == nullptr) {
      out->errorCode_ = refusal.firstCode != 0 ? refusal.firstCode : XML_ERR_DOCUMENT_EMPTY;
      out->errorReason_ = FromUtf8(refusal.firstCode != 0 ? refusal.firstMessage : "The document is empty");
    }
    if (out->errorCode_ != 0) {
      xmlFreeDoc(doc);
    } else {
      out->data_ = std::make_shared<XmlDocData>(doc);
    }
    xmlFreeParserCtxt(ctxt);
    return out;
}

std::shared_ptr<XmlDocument> XmlDocument::LoadFile(const std::string& path) {
  std::string bytes;
  std::string failure;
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
  return LoadBytes(bytes);
}

std::shared_ptr<XmlDocument> XmlDocument::LoadBytes(const std::string& bytes) { return XmlParse::Run(bytes, false); }

std::shared_ptr<XmlDocument> XmlDocument::LoadText(const std::string& text) {
  return XmlParse::Run(ToUtf8(text), true);
}

}  // namespace helmsor
