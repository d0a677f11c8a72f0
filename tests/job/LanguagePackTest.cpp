// The framework's messages in the installation's language, end to end: the
// shipped TdmBatch packs below the server folder, the interface code page in
// HelmsorS.ini, a run through the library's export whose selection is empty.

#include <cstdlib>

#include <gtest/gtest.h>

#include "Installation.h"
#include "JobRunner.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace helmsor::test {
namespace {

// The SQLite installation's work folder is its server folder.
void InstallPacks(Installation& inst, const std::string& uiCodePage) {
  for (const char* lang : {"CHS", "CHT", "ENG"})
    WriteFile(inst.WorkDir() + "MultiLanguage/" + lang + "/TdmBatch.Lng",
              ReadFile(SourcePath(std::string("MultiLanguage/") + lang + "/TdmBatch.Lng")));
  std::string ini = ReadFile(inst.WorkDir() + "HelmsorS.ini");
  WriteFile(inst.WorkDir() + "HelmsorS.ini", ini + "\r\n[CodePage]\r\nUICodePage=" + uiCodePage + "\r\n");
}

TEST(LanguagePacks, EmptySelectionIsReportedInTheInstallationsLanguage) {
  struct Case {
    const char* uiCodePage;
    const char* expected;  // UTF-8
  };
  const Case cases[] = {
      {"437", "No matching rows!!"},
      {"950", "無符合的資訊!!"},
      {"936", "无符合的信息!!"},
      {"1252", "无符合的信息!!"},  // no language for it: the built-in text
  };
  for (const Case& c : cases) {
    auto inst = MakeSQLiteInstallation();
    InstallPacks(*inst, c.uiCodePage);
    Outcome o = RunJob(*inst, JobParams({}));
    EXPECT_EQ(o.message, std::string(c.expected) + "; Commits: 0 Records, RollBacks: 0 Records; ") << c.uiCodePage;
  }
}

TEST(LanguagePacks, DemoInEnglish) {
  TempDir dir;
  const std::vector<std::string> demo = {BuiltProgram("btsvr"), "demo", "--dir", dir.Path() + "inst", "--vouchers", "2",
                                         "--lang", "ENG"};
  Finished first = RunProcess(demo);
  ASSERT_EQ(first.status, 0) << first.out;
  Finished again = RunProcess(demo);
  const std::string& text = again.out;
  ASSERT_EQ(again.status, 0) << text;
  EXPECT_NE(text.find("Language ENG: interface code page 437"), std::string::npos) << text;
  EXPECT_NE(text.find("result message: No matching rows!!; Commits: 0 Records"), std::string::npos) << text;
  EXPECT_NE(text.find("Nothing to cancel"), std::string::npos) << text;
  EXPECT_EQ(RunProcess({BuiltProgram("btsvr"), "demo", "--lang", "FRA"}).status, 64);
}

}  // namespace
}  // namespace helmsor::test
