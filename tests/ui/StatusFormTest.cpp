// The progress window: its texts by kind of work, from the packs of the
// server installation, converted for a BIG5 interface, and what it draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "helmsor/Exceptions.h"
#include "support/TestSupport.h"
#include "ui/StatusForm.h"
#include "ui/UiEnv.h"

namespace helmsor::test {
namespace {

class RecordingPainter : public ProgressPainter {
 public:
  void Start(const std::string& caption, const std::string& label, int64_t low, int64_t high) override {
    calls.push_back("start " + caption + " | " + label + " " + std::to_string(low) + ".." + std::to_string(high));
  }
  void Step(int64_t position) override { calls.push_back("step " + std::to_string(position)); }
  void Finish() override { calls.push_back("finish"); }
  std::vector<std::string> calls;
};

std::unique_ptr<TfrmStatus> NewStatus(ProgressPainter* painter = nullptr) {
  return std::unique_ptr<TfrmStatus>(CreateForm<TfrmStatus>(nullptr, painter));
}

TEST(StatusForm, CaptionAndLabelFollowTheKind) {
  UiEnv env(65001);
  env.Configure(dtClient, "936");
  struct Case {
    const char* kind;
    const char* text;
    const char* caption;
    const char* label;
  } cases[] = {
      {"B", "Q001", "批处理进度显示", "批处理处理进度-[Q001]"},
      {"b", "Q001", "批处理进度显示", "批处理处理进度-[Q001]"},
      {"R", "x", "报表作业进度显示", "报表作业处理进度-[x]"},
      {"t", "x", "审核作业进度显示", "审核作业处理进度-[x]"},
      {"zz", "x", "zz作业进度显示", "zz作业处理进度-[x]"},
      {"B", "", "批处理进度显示", "批处理处理进度-[]"},
  };
  for (const Case& c : cases) {
    auto form = NewStatus();
    form->StartProgress(c.kind, c.text, 0, 10);
    EXPECT_EQ(form->Caption(), c.caption) << c.kind;
    EXPECT_EQ(form->Label(), c.label) << c.kind;
  }
}

TEST(StatusForm, DrawsThroughThePainterAndStopsAtTheMaximum) {
  UiEnv env(65001);
  RecordingPainter painter;
  {
    auto form = NewStatus(&painter);
    form->StartProgress("B", "Q", 0, 2);
    for (int i = 0; i < 3; ++i) form->StepProgress();
    EXPECT_EQ(form->Progress(), 2);
  }
  ASSERT_EQ(painter.calls.size(), 5u);
  EXPECT_NE(painter.calls[0].find(" 0..2"), std::string::npos) << painter.calls[0];
  std::vector<std::string> steps(painter.calls.begin() + 1, painter.calls.end());
  EXPECT_EQ(steps, (std::vector<std::string>{"step 1", "step 2", "step 2", "finish"}));
}

TEST(StatusForm, NeverShownDrawsNothing) {
  UiEnv env(65001);
  RecordingPainter painter;
  { auto form = NewStatus(&painter); }
  EXPECT_TRUE(painter.calls.empty());
}

void WriteClientPack(UiEnv& env, const std::string& lang, const std::string& body) {
  std::string dir = env.ClientDir() + "MultiLanguage/" + lang + "/";
  env.CreateDirs(dir);
  WriteFile(dir + "TfrmStatus.Lng",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TfrmStatus>" + body + "</TfrmStatus>");
}

TEST(StatusForm, ABig5InterfaceShowsTraditionalTextsFromThePackAndConverted) {
  UiEnv env(65001);
  env.Configure(dtClient, "950");
  env.Configure(dtServer, "936");  // the client's configuration counts, not the server's
  WriteClientPack(env, "CHT", "<CaptionB Msg=\"批處理進度顯示\"/><LblB Msg=\"批處理處理進度\"/>");
  RecordingPainter painter;
  auto form = NewStatus(&painter);
  EXPECT_EQ(form->QvConverter->UIConvertType(), ctGBToBig5);
  form->StartProgress("B", "凭证", 0, 3);
  EXPECT_EQ(form->Caption(), "批處理進度顯示");
  EXPECT_EQ(form->Label(), "批處理處理進度-[憑證]");
  ASSERT_FALSE(painter.calls.empty());
  EXPECT_EQ(painter.calls[0], "start 批處理進度顯示 | 批處理處理進度-[憑證] 0..3");

  // A repeated start converts its own texts: the pack has no report texts.
  form->StartProgress("R", "报表", 0, 1);
  EXPECT_EQ(form->Label(), "報表作業處理進度-[報表]");
  // The window caption follows the system's code page (not BIG5 here).
  EXPECT_EQ(form->Caption(), "报表作业进度显示");
}

TEST(StatusForm, NoTranslationLibraryNoProgressWindow) {
  UiEnv env(65001);
  env.Configure(dtClient, "950");
  env.HideTranslationLibrary();
  EXPECT_EQ(ErrorOf([] { NewStatus(); }), "Load Library Dodaradadi.dll Error!");
}

}  // namespace
}  // namespace helmsor::test
