// read_pack FILE NAME...: what the language-pack reader makes of FILE, built
// for Linux (libxml2) and Windows (MSXML) for the differential test
// (pack_differential.py). Prints, in UTF-8, "refused <reason>" for a pack
// refused by the project's own check, "parse error" for one the parser
// rejected (the parsers' texts differ), else the root element and, for each
// NAME, the attributes of the first element of that name, as the language
// controller reads them.
#include <cstdio>
#include <string>

#include "platform/values/CodePage.h"
#include "platform/os/Env.h"
#include "platform/xml/XmlDoc.h"

namespace {

std::string Utf8(const std::string& s) {
  return helmsor::ConvertCodePage(s, helmsor::Env::Default()->AnsiCodePage(), 65001);
}

void Print(const char* what, const helmsor::XmlNode& node) {
  std::string line = what + std::string(" ") + (node ? Utf8(node.NodeName()) : "-");
  for (int i = 0; i < node.AttributeCount(); ++i) {
    helmsor::XmlNode a = node.Attribute(i);
    line += " " + Utf8(a.NodeName()) + "=[" + Utf8(a.Text()) + "]";
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: read_pack FILE NAME...\n");
    return 2;
  }
  auto doc = helmsor::XmlDocument::LoadFile(argv[1]);
  if (doc->ParseErrorCode() != 0) {
    const std::string& why = doc->ParseErrorReason();
    bool own = why.find("is not allowed in a language pack") != std::string::npos || why.find("The file ") == 0;
    std::printf("%s\n", own ? ("refused " + Utf8(why)).c_str() : "parse error");
    return 0;
  }
  Print("root", doc->DocumentElement());
  for (int i = 2; i < argc; ++i) {
    Print("element", doc->FindElement(argv[i]));
    helmsor::XmlNode msg = doc->FindAttribute(argv[i], "Msg");
    std::string line = "msg " + (msg ? "[" + Utf8(msg.Text()) + "]" : std::string("-")) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  return 0;
}
