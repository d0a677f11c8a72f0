// Internal to the XML document unit: the libxml2 document a document and
// its nodes share, and the parse that makes it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <libxml/tree.h>

#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/xml/XmlDoc.h"

namespace helmsor {

inline const char* Str(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
// libxml2 speaks UTF-8; names and texts outside are in the process code page.
inline std::string ToProcess(const xmlChar* s) { return s == nullptr ? std::string() : FromUtf8(Str(s)); }
inline std::string ToUtf8(std::string_view s) {
  return ConvertCodePage(std::string(s), CurrentEnv()->AnsiCodePage(), 65001);
}

struct XmlDocData {
  explicit XmlDocData(xmlDocPtr d) : doc(d) {}
  ~XmlDocData() { xmlFreeDoc(doc); }
  XmlDocData(const XmlDocData&) = delete;
  XmlDocData& operator=(const XmlDocData&) = delete;
  xmlDocPtr doc;
};

// Parses bytes with the refusing hooks (XmlParsePosix.cpp); ignoreEncoding: the
// bytes are UTF-8 whatever their declaration says.
struct XmlParse {
  static std::shared_ptr<XmlDocument> Run(const std::string& bytes, bool ignoreEncoding);
};

}  // namespace helmsor
