// The language packs' own refusal of DTDs and entities, made on the bytes
// before any XML parser sees them, so it holds alike with libxml2 (Linux) and
// MSXML (Windows, where a DTD-prohibiting property is not honoured
// everywhere): a document that names an external DTD or declares an entity
// in its internal subset is refused with a reason naming it and its line;
// so is a document beyond the size any real pack has.
#pragma once

#include <cstddef>
#include <string>

namespace helmsor {

// Far above any real pack (a few kilobytes); a larger document is refused
// before a parser sees it, and its size always fits a parser's int.
constexpr size_t kMaxXmlDocumentBytes = size_t{16} << 20;

// The reason the pack is refused (UTF-8), or "" when it may be parsed. The
// bytes are UTF-16 with a byte order mark or any encoding whose markup is
// ASCII (UTF-8, GBK, BIG5: their trailing bytes never make '<' or '!').
std::string XmlRefusal(const std::string& bytes);

}  // namespace helmsor
