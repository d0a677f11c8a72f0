// The language packs shipped in MultiLanguage/: every framework message and
// progress-window text in each language, the traditional pack stored as BIG5.
#include <gtest/gtest.h>

#include <string>

#include "lang/LangFixture.h"
#include "lang/LanguageController.h"
#include "platform/values/CodePage.h"

namespace helmsor {
namespace {

// Element names expected in the TdmBatch pack. The test below demands each of them in every
// language, so a name added here needs its text in CHS, CHT and ENG.
const char* const kBatchMessages[] = {"sNoAssignSQL",    "sNoValidInfo",    "sNoEnoughPrams",     "sRunTolvanFailed",
                                      "sRunTransFailed", "sRunValidFailed", "sRunModiTransFailed"};
const char* const kStatusMessages[] = {"CaptionB", "LblB", "CaptionR", "LblR", "CaptionT", "LblT", "CaptionO", "LblO"};

// Points into the source tree and not into the temporary installation of the fixture, so the tests
// read the real packs.
std::string Shipped(const std::string& lang, const std::string& pack) {
  return test::SourcePath("MultiLanguage/" + lang + "/" + pack + ".Lng");
}

class ShippedPacksTest : public ::testing::Test {
 protected:
  test::LangFixture machine;
};

TEST_F(ShippedPacksTest, EveryLanguageHasEveryText) {
  for (const char* lang : {"CHS", "CHT", "ENG"}) {
    for (const char* pack : {"TdmBatch", "TfrmStatus", "TQVForm"}) {
      auto doc = LoadXMLFile(Shipped(lang, pack));
      ASSERT_EQ(doc->ParseErrorCode(), 0) << lang << "/" << pack << ": " << doc->ParseErrorReason();
      EXPECT_EQ(doc->DocumentElement().NodeName(), pack);
      EXPECT_EQ(doc->DocumentElement().AttributeCount(), 0) << "a root attribute would change every window";
    }
    // The default serves as a marker: getting "missing" back means that the element or its Msg
    // attribute is absent, or that the pack could not be read. An empty Msg would pass.
    for (const char* m : kBatchMessages)
      EXPECT_NE(ReadLangMsg(Shipped(lang, "TdmBatch"), m, "missing"), "missing") << lang << " " << m;
    for (const char* m : kStatusMessages)
      EXPECT_NE(ReadLangMsg(Shipped(lang, "TfrmStatus"), m, "missing"), "missing") << lang << " " << m;
  }
  // The message must keep its %s placeholder.
  EXPECT_NE(ReadLangMsg(Shipped("ENG", "TdmBatch"), "sRunModiTransFailed", "").find("%s"), std::string::npos);
}

TEST_F(ShippedPacksTest, TraditionalPackIsBig5AndReadsRightInEveryProcessCodePage) {
  std::string bytes = test::ReadFile(Shipped("CHT", "TdmBatch"));
  // Searching backwards from position 0 can match only at the start of the file, so this is a
  // prefix test.
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"big5\"?>", 0), 0u);
  // Looks for the text in the raw bytes, which shows that the file is really stored in code page
  // 950 and does not merely declare it.
  EXPECT_NE(bytes.find(ConvertCodePage("無符合的資訊", 65001, 950)), std::string::npos);
  for (int cp : {65001, 950}) {
    machine.env.codePage = cp;
    EXPECT_EQ(ReadLangMsg(Shipped("CHT", "TdmBatch"), "sNoValidInfo", ""), ConvertCodePage("無符合的資訊!!", 65001, cp));
    EXPECT_EQ(ReadLangMsg(Shipped("CHT", "TfrmStatus"), "CaptionB", ""), ConvertCodePage("批處理進度顯示", 65001, cp));
  }
  machine.env.codePage = 65001;
  EXPECT_EQ(ReadLangMsg(Shipped("CHS", "TdmBatch"), "sNoValidInfo", ""), "无符合的信息!!");
}

}  // namespace
}  // namespace helmsor
