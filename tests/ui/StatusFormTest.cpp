// The progress window: its texts by kind of work, and what it draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeEnv.h"
#include "ui/StatusForm.h"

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

TEST(StatusForm, CaptionAndLabelFollowTheKind) {
  FakeEnv env(Env::Default());
  env.SetCodePage(65001);
  ScopedEnv scoped(&env);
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
    TfrmStatus form;
    form.StartProgress(c.kind, c.text, 0, 10);
    EXPECT_EQ(form.Caption(), c.caption) << c.kind;
    EXPECT_EQ(form.Label(), c.label) << c.kind;
  }
}

TEST(StatusForm, DrawsThroughThePainterAndStopsAtTheMaximum) {
  RecordingPainter painter;
  {
    TfrmStatus form(&painter);
    form.StartProgress("B", "Q", 0, 2);
    for (int i = 0; i < 3; ++i) form.StepProgress();
    EXPECT_EQ(form.Progress(), 2);
  }
  ASSERT_EQ(painter.calls.size(), 5u);
  EXPECT_NE(painter.calls[0].find(" 0..2"), std::string::npos) << painter.calls[0];
  std::vector<std::string> steps(painter.calls.begin() + 1, painter.calls.end());
  EXPECT_EQ(steps, (std::vector<std::string>{"step 1", "step 2", "step 2", "finish"}));
}

TEST(StatusForm, NeverShownDrawsNothing) {
  RecordingPainter painter;
  { TfrmStatus form(&painter); }
  EXPECT_TRUE(painter.calls.empty());
}

}  // namespace
}  // namespace helmsor::test
