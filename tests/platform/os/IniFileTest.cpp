#include <gtest/gtest.h>

#include "platform/os/IniFile.h"
#include "support/FakeEnv.h"
#include "support/TestSupport.h"

namespace helmsor {
namespace {

const char* kText =
    "top=ignored before any section\r\n"
    "[BATCH Setting]\r\n"
    "  LogPath  =  /var/log/helmsor/  \r\n"
    "Quoted=\"  keep blanks  \"\r\n"
    "Single='x'\r\n"
    "Mixed=\"x'\r\n"
    "Inline=a;b\r\n"
    "; Comment=commented out\r\n"
    "  ;Indented=also a comment\r\n"
    "#Hash=not a comment\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "logpath=second occurrence\r\n"
    "Num=12abc\r\n"
    "Hex=0x1E\r\n"
    "Plus= +42 \r\n"
    "Neg=-5\r\n"
    "Word=abc\r\n"
    "Big=99999999999\r\n"
    "[ Other ]\r\n"
    "K=1\r\n"
    "[batch setting]\r\n"
    "Late=in a repeated section\r\n";

struct StringCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST(IniFileTest, ReadStringFollowsTheProfileRules) {
  TIniFile ini = TIniFile::FromText("HelmsorS.ini", kText);
  const StringCase cases[] = {
      {"BATCH Setting", "LogPath", "/var/log/helmsor/"},
      {"batch setting", "LOGPATH", "/var/log/helmsor/"},
      {"BATCH Setting", "Quoted", "  keep blanks  "},
      {"BATCH Setting", "Single", "x"},
      {"BATCH Setting", "Mixed", "\"x'"},
      {"BATCH Setting", "Inline", "a;b"},
      {"BATCH Setting", "Comment", "<def>"},
      {"BATCH Setting", "Indented", "<def>"},
      {"BATCH Setting", "#Hash", "not a comment"},
      {"BATCH Setting", "Empty", ""},
      {"BATCH Setting", "NoEquals", "<def>"},
      {"BATCH Setting", "Late", "<def>"},
      {"BATCH Setting", "top", "<def>"},
      {"Other", "k", "1"},
      {"Missing", "K", "<def>"},
  };
  for (const StringCase& c : cases)
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected) << c.section << "/" << c.key;
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.SectionExists("Missing"));
}

// A value that is not wholly a number takes the default: a time-out of
// "12abc" must not become 12, nor "0x1E" become 0 (no time-out at all).
TEST(IniFileTest, ReadIntegerTakesOnlyWholeNumbers) {
  TIniFile ini = TIniFile::FromText("HelmsorS.ini", kText);
  EXPECT_EQ(ini.ReadInteger("Other", "K", 7), 1);
  EXPECT_EQ(ini.ReadInteger("BATCH Setting", "Num", 7), 7);
  EXPECT_EQ(ini.ReadInteger("BATCH Setting", "Hex", 7), 7);
  EXPECT_EQ(ini.ReadInteger("BATCH Setting", "Plus", 7), 42);
  EXPECT_EQ(ini.ReadInteger("BATCH Setting", "Neg", 7), -5);
  EXPECT_EQ(ini.ReadInteger("BATCH Setting", "Word", 7), 7);
  EXPECT_EQ(ini.ReadInteger("BATCH Setting", "Empty", 7), 7);
  EXPECT_EQ(ini.ReadInteger("BATCH Setting", "Big", 7), 7);
  EXPECT_EQ(ini.ReadInteger("BATCH Setting", "Missing", 7), 7);
}

TEST(IniFileTest, ReadSectionKeepsFileOrderAndFirstOccurrence) {
  TIniFile ini = TIniFile::FromText("HelmsorS.ini", "[S]\nb=2\na=1\nB=3\n");
  auto entries = ini.ReadSection("s");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0], (std::pair<std::string, std::string>("b", "2")));
  EXPECT_EQ(entries[1], (std::pair<std::string, std::string>("a", "1")));
  EXPECT_TRUE(ini.ReadSection("none").empty());
}

TEST(IniFileTest, ReadsThroughTheCurrentEnv) {
  test::TempDir dir;
  test::WriteFile(dir.Path() + "HelmsorS.ini", "[Database]\nType=1\n");
  TIniFile ini(dir.Path() + "HelmsorS.ini");
  EXPECT_TRUE(ini.Exists());
  EXPECT_EQ(ini.ReadInteger("Database", "Type", 0), 1);

  TIniFile missing(dir.Path() + "nothere.ini");
  EXPECT_FALSE(missing.Exists());
  EXPECT_EQ(missing.ReadString("Database", "Type", "def"), "def");
}

TEST(IniFileTest, Utf8BomIsConvertedToTheCodePage) {
  test::FakeEnv env;
  env.SetCodePage(936);
  test::ScopedEnv scope(&env);
  TIniFile ini = TIniFile::FromText("x.ini", "\xEF\xBB\xBF[S]\nName=\xE4\xB8\xAD\n");
  EXPECT_EQ(ini.ReadString("S", "Name", ""), "\xD6\xD0");
}

}  // namespace
}  // namespace helmsor
