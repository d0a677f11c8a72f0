// The prolog scan of XmlGuard.h: comments, processing instructions and the
// DOCTYPE are read up to the root element; nothing after it can declare.
#include "platform/xml/XmlGuard.h"

#include <cstring>

#include "platform/values/CodePage.h"

namespace helmsor {

namespace {

std::string AsUtf8(const std::string& bytes) {
  bool le = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  bool be = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
  if (!le && !be) return bytes;
  std::u16string wide;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    auto lo = static_cast<unsigned char>(bytes[i + (le ? 0 : 1)]), hi = static_cast<unsigned char>(bytes[i + (le ? 1 : 0)]);
    wide.push_back(static_cast<char16_t>(hi << 8 | lo));
  }
  return WideToUtf8(wide);
}

class Scanner {
 public:
  explicit Scanner(const std::string& text) : s_(text) {}

  std::string Run() {
    while (pos_ < s_.size()) {
      if (s_[pos_] != '<') {
        ++pos_;
      } else if (At("<!--")) {
        SkipPast("-->");
      } else if (At("<?")) {
        SkipPast("?>");
      } else if (At("<!DOCTYPE")) {
        return Doctype();
      } else {
        return "";  // the root element: the prolog is over
      }
    }
    return "";
  }

 private:
  bool At(const char* word) const { return s_.compare(pos_, std::strlen(word), word) == 0; }
  void SkipPast(const char* end) {
    size_t at = s_.find(end, pos_);
    pos_ = at == std::string::npos ? s_.size() : at + std::strlen(end);
  }
  void SkipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n')) ++pos_;
  }
  std::string Name() {
    size_t start = pos_;
    while (pos_ < s_.size() && !std::strchr(" \t\r\n[]>\"'%", s_[pos_])) ++pos_;
    return s_.substr(start, pos_ - start);
  }
  std::string Literal() {
    if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) return "";
    char quote = s_[pos_++];
    size_t end = s_.find(quote, pos_);
    if (end == std::string::npos) end = s_.size();
    std::string value = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return value;
  }
  // SYSTEM "s" or PUBLIC "p" "s": the system identifier (else the public
  // one), or "" when neither keyword follows.
  bool ExternalId(std::string* id) {
    SkipSpace();
    bool system = At("SYSTEM"), pub = At("PUBLIC");
    if (!system && !pub) return false;
    pos_ += 6;
    SkipSpace();
    *id = Literal();
    if (pub) {
      SkipSpace();
      std::string sys = Literal();
      if (!sys.empty()) *id = sys;
    }
    return true;
  }
  std::string Line(size_t at) const {
    size_t line = 1;
    for (size_t i = 0; i < at && i < s_.size(); ++i) line += s_[i] == '\n';
    return " (line " + std::to_string(line) + ")";
  }

  std::string Doctype() {
    size_t at = pos_;
    pos_ += 9;
    SkipSpace();
    Name();
    std::string id;
    if (ExternalId(&id)) return "External DTD \"" + id + "\" is not allowed in a language pack" + Line(at);
    SkipSpace();
    if (pos_ >= s_.size() || s_[pos_] != '[') return "";
    for (++pos_; pos_ < s_.size() && s_[pos_] != ']';) {
      if (At("<!--")) {
        SkipPast("-->");
      } else if (At("<!ENTITY")) {
        size_t decl = pos_;
        pos_ += 8;
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == '%') ++pos_, SkipSpace();
        std::string name = Name();
        bool external = ExternalId(&id);
        return std::string(external ? "External entity" : "Entity") + " declaration \"" + name +
               "\" is not allowed in a language pack" + Line(decl);
      } else if (s_[pos_] == '"' || s_[pos_] == '\'') {
        Literal();
      } else {
        ++pos_;
      }
    }
    return "";
  }

  const std::string& s_;
  size_t pos_ = 0;
};

}  // namespace

std::string XmlRefusal(const std::string& bytes) {
  if (bytes.size() > kMaxXmlDocumentBytes)
    return "The document is " + std::to_string(bytes.size()) + " bytes, more than the " +
           std::to_string(kMaxXmlDocumentBytes) + " a language pack may have";
  std::string text = AsUtf8(bytes);
  return Scanner(text).Run();
}

}  // namespace helmsor
