#include <gtest/gtest.h>

#include "platform/values/CodePage.h"
#include "platform/os/EnvDefaults.h"
#include "support/FakeEnv.h"

namespace helmsor {
namespace {

TEST(CodePageTest, CharsetNamesMapToCodePages) {
  const std::pair<const char*, int> cases[] = {
      {"GB2312", 936}, {"GBK", 936},      {"gb18030", 936},      {"BIG5", 950},     {"BIG5-HKSCS", 950},
      {"UTF-8", 65001}, {"utf8", 65001}, {"ANSI_X3.4-1968", 1252}, {"ASCII", 1252}, {"CP1251", 1251},
      {"windows-1250", 1250}, {"ISO-8859-1", 1252}, {"", 1252},
  };
  for (const auto& [name, cp] : cases) EXPECT_EQ(CodePageFromCharset(name), cp) << name;
}

TEST(CodePageTest, AsciiIsTextWithoutAByteFrom0x80Up) {
  // Every length a word's reading can take, the byte anywhere in it.
  for (size_t n = 0; n <= 20; ++n) {
    std::string text(n, 'a');
    EXPECT_TRUE(IsAscii(text)) << n;
    for (size_t at = 0; at < n; ++at) {
      for (char c : {'\x80', '\xff', '\xa4'}) {
        text[at] = c;
        EXPECT_FALSE(IsAscii(text)) << n << " " << at;
      }
      text[at] = '\x7f';  // DEL is ASCII
      EXPECT_TRUE(IsAscii(text)) << n << " " << at;
      text[at] = 'a';
    }
  }
}

TEST(CodePageTest, ConvertsBetweenCodePagesAndWide) {
  const std::string gb = "\xD6\xD0\xCE\xC4";     // 中文 in GBK
  const std::string big5 = "\xA4\xA4\xA4\xE5";   // 中文 in BIG5
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";
  EXPECT_EQ(ConvertCodePage(gb, 936, 950), big5);
  EXPECT_EQ(ConvertCodePage(big5, 950, 65001), utf8);
  EXPECT_EQ(ConvertCodePage("plain", 936, 950), "plain");
  EXPECT_EQ(ConvertCodePage("\xE2\x82\xAC", 65001, 950) .size(), 2u);  // the euro exists in 950
  // A character the target cannot hold is one '?', however many bytes it has.
  EXPECT_EQ(ConvertCodePage("a\xC4\x81" "b", 65001, 950), "a?b");          // ā: two bytes
  EXPECT_EQ(ConvertCodePage("a\xE3\x81\x81" "b", 65001, 950), "a?b");     // ぁ: three bytes
  EXPECT_EQ(ConvertCodePage("a\xC3\xBC" "b", 65001, 950), "a?b");          // ü: no look-alike u either
  EXPECT_EQ(ConvertCodePage("a\xF0\x9F\x98\x80" "b", 65001, 936), "a?b");  // an emoji: four bytes
  EXPECT_EQ(FromWide(u"a\U0001F600b", 950), "a?b");                      // a surrogate pair
  EXPECT_EQ(ConvertCodePage("a\xE4\xB8" "b", 65001, 936), "a?b");          // a cut-off character
  EXPECT_EQ(ConvertCodePage("\x81 z", 936, 65001), "? z");  // a lead byte without its trailing byte

  test::FakeEnv env;
  env.SetCodePage(936);
  test::ScopedEnv scope(&env);
  EXPECT_EQ(AnsiToWide(gb), u"\u4E2D\u6587");
  EXPECT_EQ(WideToAnsi(u"\u4E2D\u6587"), gb);
  EXPECT_EQ(WideToAnsi(u"a\u0E01b"), "a?b");  // Thai is not in GBK
  EXPECT_EQ(FromUtf8(utf8), gb);
  EXPECT_EQ(AnsiToWide("\xD6"), u"?");  // a lone lead byte
  env.SetCodePage(65001);
  EXPECT_EQ(FromUtf8(utf8), utf8);
}

TEST(CodePageTest, LeadPositionsInDoubleByteText) {
  // "中a" followed by a character whose trailing byte is 'a' (0x61)
  const std::string text = "\xD6\xD0" "a" "\x81\x61";
  EXPECT_TRUE(IsLeadPosition(text, 0, 936));
  EXPECT_FALSE(IsLeadPosition(text, 1, 936));
  EXPECT_TRUE(IsLeadPosition(text, 2, 936));
  EXPECT_TRUE(IsLeadPosition(text, 3, 936));
  EXPECT_FALSE(IsLeadPosition(text, 4, 936));
  EXPECT_TRUE(IsLeadPosition(text, 4, 1252));
}

TEST(CodePageTest, FindTextNeverMatchesOnATrailingByte) {
  test::FakeEnv env;
  env.SetCodePage(936);
  test::ScopedEnv scope(&env);
  // 0xB5 0x5C is a GBK character whose trailing byte is a backslash.
  const std::string text = "\xB5\x5C" "ab\\c";
  EXPECT_EQ(text.find('\\'), 1u);  // a naive search hits the trailing byte
  EXPECT_EQ(FindText(text, "\\"), 4u);
  EXPECT_EQ(FindText(text, "\\", 5), std::string::npos);
  EXPECT_EQ(FindText(text, "\xB5\x5C"), 0u);
  EXPECT_EQ(FindText(text, ""), std::string::npos);
  env.SetCodePage(1252);
  EXPECT_EQ(FindText(text, "\\"), 1u);
}

}  // namespace
}  // namespace helmsor
