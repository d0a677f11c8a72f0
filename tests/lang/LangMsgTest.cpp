/*
 * Follows a message from the interface code page to the language folder, to the pack file and to
 * the Msg attribute of an element, with the caller's default standing in when a step yields
 * nothing. The fixture supplies the installations and their configuration, and its env.codePage
 * decides the encoding in which messages come back. Later tests feed packs in several encodings
 * and packs that must be refused. ReadLangMsg hides the reason for a refusal behind the default,
 * so those packs are also opened through the controller, which raises it.
 */
#include <gtest/gtest.h>

#include <string>

#include "lang/LangFixture.h"
#include "lang/LanguageController.h"
#include "platform/values/CodePage.h"

namespace helmsor {
namespace {

class LangMsgTest : public ::testing::Test {
 protected:
  test::LangFixture machine;
};

TEST_F(LangMsgTest, FolderByInterfaceCodePage) {
  // Writing a pack creates its folder. The client gets all three languages, the server below only
  // CHT.
  for (const char* lang : {"CHS", "CHT", "ENG"}) test::WriteFile(machine.Pack(machine.Client(), lang, "x"), "<x/>");
  test::WriteFile(machine.Pack(machine.Server(), "CHT", "x"), "<x/>");
  struct Case {
    const char* codePage;
    std::string client, server;
  };
  // An empty path stands for two situations: the code page has no language, as with 1252, or the
  // language has no folder in that installation.
  const Case cases[] = {
      {"936", machine.Client() + "MultiLanguage/CHS/", ""},  // the server has no CHS folder
      {"950", machine.Client() + "MultiLanguage/CHT/", machine.Server() + "MultiLanguage/CHT/"},
      {"437", machine.Client() + "MultiLanguage/ENG/", ""},
      {"1252", "", ""},
      {"", "", ""},  // no setting: the system's code page, 437 in a UTF-8 process
  };
  for (const Case& c : cases) {
    machine.SetUICodePage(c.codePage);
    // The row without a code page depends on the fixture's UTF-8 process, so its client path is
    // worked out here and the empty one in the table is not used.
    std::string client = *c.codePage ? c.client : machine.Client() + "MultiLanguage/ENG/";
    EXPECT_EQ(GetClientLangPath(), client) << c.codePage;
    EXPECT_EQ(GetLangPath(dtClient), client) << c.codePage;
    EXPECT_EQ(GetServerLangPath(), c.server) << c.codePage;
    EXPECT_EQ(GetLangPath(dtServer), c.server) << c.codePage;
  }
  EXPECT_EQ(CodePageToLangType("950"), "CHT");
  EXPECT_EQ(CodePageToLangType("65001"), "");
}

TEST_F(LangMsgTest, WithoutTheFolderThePackIsABareNameInTheCurrentDirectory) {
  machine.SetUICodePage("950");
  test::TempDir cwd;
  test::WriteFile(cwd.Path() + "TfrmStatus.Lng", R"(<TfrmStatus><CaptionB Msg="here"/></TfrmStatus>)");
  // Declared after cwd and so destroyed before it: the process leaves the folder before the
  // TempDir object goes away.
  test::InFolder in(cwd.Path());
  std::string msg;
  GetLanguageMsg(dtClient, "TfrmStatus", "CaptionB", msg, "default");
  EXPECT_EQ(msg, "here");
  // Now the code page has no language at all, and the lookup on the server side ends at the same
  // bare file name.
  machine.SetUICodePage("1252");
  GetLanguageMsg(dtServer, "TfrmStatus", "CaptionB", msg, "default");
  EXPECT_EQ(msg, "here");
  GetLanguageMsg(dtServer, "TfrmOther", "CaptionB", msg, "default");
  EXPECT_EQ(msg, "default");
}

TEST_F(LangMsgTest, WithoutAnInstallationFolderThePackFolderIsBelowTheCurrentDirectory) {
  // The fixture's setting of 936 lies in the client folder and is no longer found once the path is
  // empty.
  machine.env.SetKey("ClientPath", "");
  test::TempDir cwd;
  test::InFolder in(cwd.Path());
  // No configuration: the process's code page, 437 in a UTF-8 process.
  EXPECT_EQ(GetClientLangPath(), "") << "no such folder yet";
  test::WriteFile(cwd.Path() + "MultiLanguage/ENG/TfrmStatus.Lng", R"(<TfrmStatus><CaptionB Msg="below"/></TfrmStatus>)");
  // The same call gave an empty path before the folder existed, so the result follows the disk and
  // is not kept from the first call. The path is relative to the current directory.
  EXPECT_EQ(GetClientLangPath(), "MultiLanguage/ENG/");
  std::string msg;
  GetLanguageMsg(dtClient, "TfrmStatus", "CaptionB", msg, "default");
  EXPECT_EQ(msg, "below");
}

TEST_F(LangMsgTest, MessageLookUp) {
  std::string file = machine.env.Root() + "TdmBatch.Lng";
  // sOne appears twice, nested first and then directly below the root. The expected "one" shows
  // that the search goes to any depth and takes the first match in document order.
  test::WriteFile(file, R"(<TdmBatch Msg="root"><Group><sEmpty Msg=""/><sNoMsg Text="t"/><sOne Msg="one"/></Group>)"
                        R"(<sOne Msg="second"/><sSpaced Msg="  kept  "/></TdmBatch>)");
  struct Case {
    const char* msg;
    const char* expected;
  };
  // An empty Msg is a real message and comes back as "", while an element without the attribute
  // gives the default. Names with path syntax, such as sOne[1] or sOne/.., also give the default
  // although sOne exists: the name is matched as a plain name and not evaluated.
  const Case cases[] = {
      {"sOne", "one"},            {"sEmpty", ""},          {"sNoMsg", "default"},  {"sMissing", "default"},
      {"TdmBatch", "root"},       {"sSpaced", "  kept  "}, {"", "default"},        {"s One", "default"},
      {"*", "default"},           {"sOne|//sEmpty", "default"}, {"sOne/..", "default"}, {"x:sOne", "default"},
      {"sOne[1]", "default"},     {"'", "default"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadLangMsg(file, c.msg, "default"), c.expected) << c.msg;
  EXPECT_EQ(ReadLangMsg(machine.env.Root() + "missing.Lng", "sOne", "default"), "default");
  // The inner element is never closed, so the whole pack is rejected, although the wanted message
  // stands before the error.
  test::WriteFile(file, "<TdmBatch><sOne Msg=\"one\"></TdmBatch>");
  EXPECT_EQ(ReadLangMsg(file, "sOne", "default"), "default");
}

// A pack with one message in the given bytes.
std::string Utf16(const std::string& utf8, bool bigEndian) {
  std::u16string w = Utf8ToWide(utf8);
  // Starts with the byte order mark, FE FF for big endian and FF FE for little endian.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : w) {
    // The sign < is 0x003C, so hi is 00 and lo is 3C: big endian writes 00 3C, little endian 3C
    // 00. The braces below build a string of exactly two bytes, zero bytes included.
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

TEST_F(LangMsgTest, PacksInAnyEncodingComeOutInTheProcessCodePage) {
  // These characters exist in both BIG5 and GBK, so converting them to any of the three process
  // code pages loses nothing.
  const std::string text = "批處理進度顯示";  // traditional characters, UTF-8 here
  auto decl = [](const char* enc) { return std::string("<?xml version=\"1.0\" encoding=\"") + enc + "\"?>"; };
  auto body = [&](const std::string& t) { return "<TfrmStatus><CaptionB Msg=\"" + t + "\"/></TfrmStatus>"; };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8 without declaration", body(text)},
      {"UTF-8 with byte order mark", "\xEF\xBB\xBF" + decl("UTF-8") + body(text)},
      {"UTF-16LE", Utf16(decl("UTF-16") + body(text), false)},
      {"UTF-16BE", Utf16(decl("UTF-16") + body(text), true)},
      {"BIG5", decl("big5") + ConvertCodePage(body(text), 65001, 950)},
      {"GBK", decl("GBK") + ConvertCodePage(body(text), 65001, 936)},
  };
  std::string file = machine.env.Root() + "TfrmStatus.Lng";
  // Each of the six packs is read under each of the three code pages, 18 reads in all, and the
  // result must equal the same text converted directly.
  for (int cp : {65001, 950, 936}) {
    machine.env.codePage = cp;
    for (const Case& c : cases) {
      test::WriteFile(file, c.bytes);
      EXPECT_EQ(ReadLangMsg(file, "CaptionB", "default"), ConvertCodePage(text, 65001, cp)) << c.what << " in " << cp;
    }
  }
}

TEST_F(LangMsgTest, TextInMemoryIsTakenAsUnicodeWhateverItsDeclarationSays) {
  machine.env.codePage = 950;
  std::string big5 = ConvertCodePage("報表", 65001, 950);
  auto doc = LoadXMLText("<?xml version=\"1.0\" encoding=\"UTF-16\"?><P><m Msg=\"" + big5 + "\"/></P>");
  ASSERT_EQ(doc->ParseErrorCode(), 0) << doc->ParseErrorReason();
  // The declaration claims UTF-16 but the bytes are BIG5, the process code page. The attribute
  // must come back byte for byte, so the declaration was not followed.
  EXPECT_EQ(doc->FindAttribute("m", "Msg").Text(), big5);
}

TEST_F(LangMsgTest, HostilePacksAreRefusedWithoutExpandingOrReadingAnything) {
  // A file with a recognisable text. If an external reference were followed, that text could turn
  // up in an error message, which the loop below checks for.
  std::string secret = machine.env.Root() + "secret.txt";
  test::WriteFile(secret, "SECRET-CONTENT");
  // Entity a is ten characters long, and the loop adds b to l, each holding ten references to the
  // one before. Expanding l in full would give 10 to the power of 12 characters, so the pack has
  // to be refused at the declaration.
  std::string bomb = R"(<?xml version="1.0"?><!DOCTYPE P [<!ENTITY a "aaaaaaaaaa">)";
  for (int i = 1; i < 12; ++i) {
    std::string prev(1, static_cast<char>('a' + i - 1)), ref = "&" + prev + ";";
    bomb += "<!ENTITY " + std::string(1, static_cast<char>('a' + i)) + " \"" + ref + ref + ref + ref + ref + ref + ref +
            ref + ref + ref + "\">";
  }
  bomb += R"(]><P><m Msg="&l;"/></P>)";
  struct Case {
    const char* what;
    std::string pack;
    const char* reasonPart;
  };
  // The reasons are matched in part. For the oversized pack the sum is 15 bytes before the spaces,
  // 16777216 spaces and 4 bytes after them, which makes 16777235, 19 over the limit.
  const Case cases[] = {
      {"entity bomb", bomb, "Entity declaration \"a\" is not allowed"},
      {"external entity",
       "<!DOCTYPE P [<!ENTITY x SYSTEM \"file://" + secret + "\">]><P><m Msg=\"&x;\"/></P>",
       "External entity declaration \"x\" is not allowed"},
      {"parameter entity", "<!DOCTYPE P [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><P><m Msg=\"x\"/></P>",
       "External entity declaration \"p\" is not allowed"},
      {"external DTD", "<!DOCTYPE P SYSTEM \"file://" + secret + "\"><P><m Msg=\"x\"/></P>", "External DTD"},
      {"undeclared entity", R"(<P><m Msg="&x;"/></P>)", "Entity 'x' not defined"},
      // Far larger than any pack: refused by its size before it is parsed.
      {"oversized", "<P><m Msg=\"x\"/>" + std::string(16 << 20, ' ') + "</P>",
       "The document is 16777235 bytes, more than the 16777216 a language pack may have"},
      // Bytes the declared encoding cannot hold: the conversion's own error.
      {"bytes outside BIG5", "<?xml version=\"1.0\" encoding=\"big5\"?><P><m Msg=\"\xff\xff\"/></P>",
       "input conversion failed"},
  };
  std::string file = machine.env.Root() + "hostile.Lng";
  for (const Case& c : cases) {
    test::WriteFile(file, c.pack);
    // Every reason goes to the caller; libxml2 prints nothing of its own.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadLangMsg(file, "m", "default"), "default") << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    // A new controller for each pack, so no state from the previous refusal can influence this
    // one.
    TQvLangController ctl;
    ctl.SetFileName(file);
    try {
      ctl.SetActive(true);
      ADD_FAILURE() << c.what;
    } catch (const LanguageControllerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reasonPart), std::string::npos) << c.what << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).find("SECRET"), std::string::npos) << c.what;
    }
    EXPECT_FALSE(ctl.Active()) << c.what;
  }
  // Predefined entities and character references still work.
  test::WriteFile(file, R"(<P><m Msg="a &lt;&amp;&gt; &#x4E2D;"/></P>)");
  // Refusing declared entities must not affect those built into XML: the three named ones and the
  // code 4E2D are still resolved.
  EXPECT_EQ(ReadLangMsg(file, "m", "default"), "a <&> 中");
}

}  // namespace
}  // namespace helmsor
