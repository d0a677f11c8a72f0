#include <gtest/gtest.h>

#include <vector>

#include "platform/components/Component.h"
#include "platform/components/Dialogs.h"
#include "platform/values/StringList.h"

namespace helmsor {
namespace {

TEST(DialogsTest, WithoutHandlerTheQuestionAnswersAbortAtOnce) {
  SetDialogHandler(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(AskAbortRetry("Download failed\r\nRetry?"), DialogAnswer::Abort);
  ShowMessage("note\nline two");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Download failed Retry?"), std::string::npos);
  EXPECT_NE(err.find("message: note line two\n"), std::string::npos);
  EXPECT_EQ(HostProgressPainter(), nullptr);
}

class RecordingHandler : public DialogHandler {
 public:
  std::vector<std::string> seen;
  void ShowMessage(const std::string& text) override { seen.push_back("show:" + text); }
  DialogAnswer AskAbortRetry(const std::string& text) override {
    seen.push_back("ask:" + text);
    return DialogAnswer::Retry;
  }
};

TEST(DialogsTest, SetHandlerReceivesEverything) {
  RecordingHandler h;
  SetDialogHandler(&h);
  ShowMessage("a");
  EXPECT_EQ(AskAbortRetry("b"), DialogAnswer::Retry);
  SetDialogHandler(nullptr);
  EXPECT_EQ(h.seen, (std::vector<std::string>{"show:a", "ask:b"}));
}

class Tracked : public TComponent {
 public:
  Tracked(TComponent* owner, std::string name, std::vector<std::string>* log)
      : TComponent(owner, std::move(name)), log_(log) {}
  ~Tracked() override { log_->push_back(Name()); }

 private:
  std::vector<std::string>* log_;
};

TEST(ComponentTest, OwnerDeletesChildrenNewestFirst) {
  std::vector<std::string> log;
  {
    Tracked owner(nullptr, "owner", &log);
    new Tracked(&owner, "first", &log);
    auto* second = new Tracked(&owner, "second", &log);
    new Tracked(second, "grandchild", &log);
    new Tracked(&owner, "third", &log);
    EXPECT_EQ(owner.ComponentCount(), 3);
    EXPECT_EQ(owner.Components(1), second);
    EXPECT_EQ(second->Owner(), &owner);
  }
  // Each destructor body runs before its base deletes the children.
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "third", "second", "grandchild", "first"}));
}

TEST(ComponentTest, ChildDeletedDirectlyLeavesItsOwner) {
  TComponent owner;
  auto* a = new TComponent(&owner, "a");
  new TComponent(&owner, "b");
  delete a;
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0)->Name(), "b");
}

TEST(ComponentTest, NameIsTheOnlyDefaultStringProperty) {
  TComponent c(nullptr, "btnOK");
  std::string v;
  EXPECT_TRUE(c.GetStrProp("NAME", &v));
  EXPECT_EQ(v, "btnOK");
  EXPECT_TRUE(c.SetStrProp("name", "btnCancel"));
  EXPECT_EQ(c.Name(), "btnCancel");
  EXPECT_FALSE(c.GetStrProp("Caption", &v));
  EXPECT_FALSE(c.SetStrProp("Caption", "x"));
}

TEST(StringListTest, LinesAndNameValues) {
  TStringList l;
  l.SetText("a=1\r\nB=2\nc\rd=");
  ASSERT_EQ(l.Count(), 4);
  EXPECT_EQ(l.Value("b"), "2");
  EXPECT_EQ(l.Value("c"), "");
  EXPECT_EQ(l.Name(2), "");
  EXPECT_EQ(l.Name(3), "d");
  EXPECT_EQ(l.ValueFromIndex(0), "1");
  EXPECT_EQ(l.IndexOf("C"), 2);
  EXPECT_EQ(l.IndexOf("zz"), -1);
  l.SetValue("A", "9");
  EXPECT_EQ(l[0], "A=9");
  l.SetValue("new", "x");
  EXPECT_EQ(l[4], "new=x");
  l.SetValue("b", "");
  EXPECT_EQ(l.IndexOfName("b"), -1);
  EXPECT_EQ(l.Text(), "A=9\r\nc\r\nd=\r\nnew=x\r\n");
  l.Insert(0, "first");
  l.Delete(1);
  EXPECT_EQ(l[0], "first");
  EXPECT_THROW(l[10], std::out_of_range);
  EXPECT_THROW(l.Insert(99, "x"), std::out_of_range);
  TStringList copy;
  copy.Assign(l);
  EXPECT_EQ(copy.Lines(), l.Lines());
  l.SetText("only\r\n");
  EXPECT_EQ(l.Count(), 1);
  l.SetText("");
  EXPECT_EQ(l.Count(), 0);
}

}  // namespace
}  // namespace helmsor
