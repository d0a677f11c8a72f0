// XmlDoc.h on Windows: the MSXML 6 DOM document (Msxml2.DOMDocument.6.0)
// with XPath selection. MSXML is handed Unicode text, never bytes: the pack's
// encoding (byte order mark, else its declaration, else UTF-8) is decoded
// here with the system's code pages, and the declaration removed, because
// MSXML does not read every encoding a pack may name (BIG5, GB2312 under
// Wine). DTDs and entities are refused by XmlGuard before MSXML sees the
// text; DTD prohibition and external resolution are asked of MSXML as well.
// MSXML runs in the calling thread's COM apartment, entered here if the
// thread has none (and left entered: the thread's later documents use it).
#include <msxml2.h>

#include <vector>

#include "helmsor/Exceptions.h"
#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/os/EnvDefaults.h"
#include "platform/values/WinText.h"
#include "platform/xml/XmlDoc.h"
#include "platform/xml/XmlGuard.h"

namespace helmsor {

namespace {

// mingw's msxml2.h declares this interface id without defining it.
const IID kIXMLDOMDocument2 = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
constexpr int kErrUnreadable = -1;
constexpr int kErrRefused = -2;

std::string FromBstr(BSTR s) {
  return s == nullptr ? std::string() : FromUtf8(win::Narrow(std::wstring(s, SysStringLen(s)), CP_UTF8));
}

struct Bstr {
  explicit Bstr(const std::wstring& s) : b(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
  ~Bstr() { SysFreeString(b); }
  BSTR b;
};

// The encoding named in the declaration at the start of the bytes, or "".
std::string DeclaredEncoding(const std::string& bytes) {
  if (bytes.compare(0, 5, "<?xml") != 0) return "";
  size_t end = bytes.find("?>");
  size_t at = bytes.find("encoding", 0);
  if (end == std::string::npos || at == std::string::npos || at > end) return "";
  size_t q = bytes.find_first_of("\"'", at);
  if (q == std::string::npos || q > end) return "";
  size_t close = bytes.find(bytes[q], q + 1);
  return close == std::string::npos || close > end ? "" : bytes.substr(q + 1, close - q - 1);
}

std::wstring WithoutDeclaration(std::wstring text) {
  if (text.compare(0, 5, L"<?xml") == 0) {
    size_t end = text.find(L"?>");
    if (end != std::wstring::npos) text.erase(0, end + 2);
  }
  return text;
}

}  // namespace

// The document and every node wrapper handed out, released together.
struct XmlDocData {
  ~XmlDocData() {
    for (IUnknown* n : nodes) n->Release();
    if (doc) doc->Release();
  }
  void* Keep(IXMLDOMNode* n) {
    nodes.push_back(n);
    return n;
  }
  IXMLDOMDocument2* doc = nullptr;
  std::vector<IUnknown*> nodes;
};

struct XmlParse {
  static std::shared_ptr<XmlDocument> Fail(int code, std::string reason) {
    std::shared_ptr<XmlDocument> out(new XmlDocument());
    out->errorCode_ = code;
    out->errorReason_ = std::move(reason);
    return out;
  }

  // text: the whole pack as Unicode, declaration included.
  static std::shared_ptr<XmlDocument> Run(const std::wstring& text) {
    std::string why = XmlRefusal(win::Narrow(text, CP_UTF8));
    if (!why.empty()) return Fail(kErrRefused, FromUtf8(why));
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) return Fail(hr, "COM could not start: " + win::ErrorText(hr));
    CLSID clsid;
    auto data = std::make_shared<XmlDocData>();
    hr = CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &clsid);
    if (SUCCEEDED(hr))
      hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, kIXMLDOMDocument2, reinterpret_cast<void**>(&data->doc));
    if (FAILED(hr)) return Fail(hr, "Msxml2.DOMDocument.6.0 is not available: " + win::ErrorText(hr));
    IXMLDOMDocument2* doc = data->doc;
    doc->put_async(VARIANT_FALSE);
    doc->put_validateOnParse(VARIANT_FALSE);
    doc->put_resolveExternals(VARIANT_FALSE);
    SetProperty(doc, L"ProhibitDTD", VARIANT_TRUE);
    SetProperty(doc, L"SelectionLanguage", L"XPath");
    Bstr xml(WithoutDeclaration(text));
    VARIANT_BOOL ok = VARIANT_FALSE;
    hr = doc->loadXML(xml.b, &ok);
    if (ok != VARIANT_TRUE) {
      long code = 0, line = 0;
      BSTR reason = nullptr;
      IXMLDOMParseError* error = nullptr;
      if (SUCCEEDED(doc->get_parseError(&error)) && error) {
        error->get_errorCode(&code);
        error->get_reason(&reason);
        error->get_line(&line);
        error->Release();
      }
      std::string r = FromBstr(reason);
      SysFreeString(reason);
      while (!r.empty() && (r.back() == '\n' || r.back() == '\r' || r.back() == ' ')) r.pop_back();
      if (!r.empty() && line > 0) r += " (line " + std::to_string(line) + ")";
      return Fail(code != 0 ? code : -3, r.empty() ? "The document is not well-formed" : r);
    }
    std::shared_ptr<XmlDocument> out(new XmlDocument());
    out->data_ = data;
    return out;
  }

  static void SetProperty(IXMLDOMDocument2* doc, const wchar_t* name, VARIANT_BOOL value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value;
    Bstr n(name);
    doc->setProperty(n.b, v);
  }
  static void SetProperty(IXMLDOMDocument2* doc, const wchar_t* name, const wchar_t* value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(value);
    Bstr n(name);
    doc->setProperty(n.b, v);
    VariantClear(&v);
  }
};

std::shared_ptr<XmlDocument> XmlDocument::LoadFile(const std::string& path) {
  std::string bytes;
  try {
    if (!CurrentEnv()->ReadFile(path, &bytes)) return XmlParse::Fail(kErrUnreadable, "The file " + path + " does not exist");
  } catch (const std::exception& e) {
    return XmlParse::Fail(kErrUnreadable, e.what());
  }
  return LoadBytes(bytes);
}

std::shared_ptr<XmlDocument> XmlDocument::LoadBytes(const std::string& bytes) {
  std::wstring text;
  try {
    if (bytes.size() >= 2 && (bytes[0] == '\xFF' || bytes[0] == '\xFE') && (bytes[1] == '\xFF' || bytes[1] == '\xFE')) {
      bool le = bytes[0] == '\xFF';
      for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(bytes[i + (le ? 1 : 0)]) << 8 |
                                            static_cast<unsigned char>(bytes[i + (le ? 0 : 1)])));
    } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      text = win::Wide(bytes.substr(3), CP_UTF8);
    } else {
      std::string encoding = DeclaredEncoding(bytes);
      int cp = encoding.empty() ? 65001 : CodePageFromCharset(encoding);
      std::u16string wide = ToWide(bytes, cp);
      text.assign(wide.begin(), wide.end());
    }
  } catch (const std::exception& e) {
    return XmlParse::Fail(kErrUnreadable, e.what());
  }
  return XmlParse::Run(text);
}

std::shared_ptr<XmlDocument> XmlDocument::LoadText(const std::string& text) {
  std::u16string wide = AnsiToWide(text);
  return XmlParse::Run(std::wstring(wide.begin(), wide.end()));
}

XmlNode XmlDocument::DocumentElement() const {
  if (!data_) return {};
  IXMLDOMElement* root = nullptr;
  if (FAILED(data_->doc->get_documentElement(&root)) || root == nullptr) return {};
  return XmlNode(data_, data_->Keep(root));
}

XmlNode XmlDocument::Select(const std::string& xpathUtf8) const {
  if (!data_) return {};
  Bstr query(win::Wide(xpathUtf8, CP_UTF8));
  IXMLDOMNode* node = nullptr;
  if (data_->doc->selectSingleNode(query.b, &node) != S_OK || node == nullptr) return {};
  return XmlNode(data_, data_->Keep(node));
}

namespace {
// A name without prefix: letters, digits, '_', '-', '.' and anything beyond
// ASCII, not starting with a digit, '-' or '.'; nothing else may reach XPath.
bool IsPlainName(const std::string& utf8) {
  if (utf8.empty()) return false;
  unsigned char first = static_cast<unsigned char>(utf8[0]);
  if ((first >= '0' && first <= '9') || first == '-' || first == '.') return false;
  for (unsigned char c : utf8)
    if (c < 0x80 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.'))
      return false;
  return true;
}
std::string Utf8(std::string_view s) { return ConvertCodePage(std::string(s), CurrentEnv()->AnsiCodePage(), 65001); }
}  // namespace

XmlNode XmlDocument::FindElement(std::string_view name) const {
  std::string n = Utf8(name);
  return IsPlainName(n) ? Select("//" + n) : XmlNode();
}

XmlNode XmlDocument::FindAttribute(std::string_view element, std::string_view attr) const {
  std::string e = Utf8(element), a = Utf8(attr);
  return IsPlainName(e) && IsPlainName(a) ? Select("//" + e + "/@" + a) : XmlNode();
}

XmlNodeKind XmlNode::Kind() const {
  if (node_ == nullptr) return XmlNodeKind::None;
  DOMNodeType type = NODE_INVALID;
  static_cast<IXMLDOMNode*>(node_)->get_nodeType(&type);
  switch (type) {
    case NODE_ELEMENT: return XmlNodeKind::Element;
    case NODE_ATTRIBUTE: return XmlNodeKind::Attribute;
    default: return XmlNodeKind::Other;
  }
}

std::string XmlNode::NodeName() const {
  if (node_ == nullptr) return {};
  BSTR name = nullptr;
  static_cast<IXMLDOMNode*>(node_)->get_nodeName(&name);
  std::string out = FromBstr(name);
  SysFreeString(name);
  return out;
}

std::string XmlNode::Text() const {
  if (node_ == nullptr) return {};
  BSTR text = nullptr;
  static_cast<IXMLDOMNode*>(node_)->get_text(&text);
  std::string out = FromBstr(text);
  SysFreeString(text);
  return out;
}

int XmlNode::AttributeCount() const {
  if (Kind() != XmlNodeKind::Element) return 0;
  IXMLDOMNamedNodeMap* map = nullptr;
  long n = 0;
  if (SUCCEEDED(static_cast<IXMLDOMNode*>(node_)->get_attributes(&map)) && map) {
    map->get_length(&n);
    map->Release();
  }
  return static_cast<int>(n);
}

XmlNode XmlNode::Attribute(int index) const {
  if (Kind() != XmlNodeKind::Element || index < 0) return {};
  IXMLDOMNamedNodeMap* map = nullptr;
  IXMLDOMNode* item = nullptr;
  if (SUCCEEDED(static_cast<IXMLDOMNode*>(node_)->get_attributes(&map)) && map) {
    if (map->get_item(index, &item) != S_OK) item = nullptr;
    map->Release();
  }
  return item == nullptr ? XmlNode() : XmlNode(doc_, doc_->Keep(item));
}

XmlNode XmlNode::Attribute(std::string_view name) const {
  for (int i = 0, n = AttributeCount(); i < n; ++i) {
    XmlNode candidate = Attribute(i);
    if (candidate.NodeName() == name) return candidate;
  }
  return {};
}

}  // namespace helmsor
