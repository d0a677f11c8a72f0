#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/ComCtrls.h"
#include "platform/components/Forms.h"
#include "platform/components/Grids.h"
#include "platform/components/ListControls.h"
#include "platform/components/Menus.h"

namespace helmsor {
namespace {

TEST(ControlsTest, SelectionFollowsTheListAsAListControlKeepsIt) {
  struct Case {
    const char* what;
    std::function<void(TStrings&)> change;
    int expected;
  };
  const Case cases[] = {
      {"append", [](TStrings& s) { s.Add("d"); }, 1},
      {"insert before", [](TStrings& s) { s.Insert(0, "z"); }, 2},
      {"delete before", [](TStrings& s) { s.Delete(0); }, 0},
      {"delete the selected", [](TStrings& s) { s.Delete(1); }, -1},
      {"rewrite the selected", [](TStrings& s) { s.Put(1, "B"); }, -1},
      {"rewrite another", [](TStrings& s) { s.Put(2, "C"); }, 1},
      {"replace the text", [](TStrings& s) { s.SetText("x\r\ny\r\n"); }, -1},
  };
  for (const Case& c : cases) {
    TComboBox combo;
    combo.Items().SetText("a\nb\nc");
    combo.SetItemIndex(1);
    c.change(combo.Items());
    EXPECT_EQ(combo.ItemIndex(), c.expected) << c.what;
  }
  TListBox box;
  box.Items().Add("only");
  box.SetItemIndex(3);
  EXPECT_EQ(box.ItemIndex(), -1);
  TTabSet tabs;
  tabs.Tabs().SetText("one\ntwo");
  EXPECT_EQ(tabs.TabIndex(), 0);
}

TEST(ControlsTest, DependentValuesStayRight) {
  TFont font;
  font.SetHeight(-13);
  EXPECT_EQ(font.Size(), 10);
  font.SetSize(9);
  EXPECT_EQ(font.Height(), -12);
  TGauge gauge;
  gauge.SetMaxValue(2);
  for (int i = 0; i < 5; ++i) gauge.AddProgress(1);
  EXPECT_EQ(gauge.Progress(), 2);
  gauge.SetMaxValue(1);
  EXPECT_EQ(gauge.Progress(), 1);
  TStringGrid grid;
  grid.SetCells(4, 4, "corner");
  grid.SetCells(5, 0, "outside");
  EXPECT_EQ(grid.Cells(4, 4), "corner");
  EXPECT_EQ(grid.Cells(5, 0), "");
  grid.SetColCount(3);
  grid.SetColCount(5);
  EXPECT_EQ(grid.Cells(4, 4), "");
}

TEST(ControlsTest, TreeNodesByAbsoluteIndex) {
  TTreeView tree;
  TTreeNode* a = tree.Items().Add("a");
  TTreeNode* b = tree.Items().Add("b");
  tree.Items().AddChild(a, "a1");
  TTreeNode* a2 = tree.Items().AddChild(a, "a2");
  tree.Items().AddChild(a2, "a2x");
  tree.Items().AddChild(b, "b1");
  std::vector<std::string> texts;
  for (int i = 0; i < tree.Items().Count(); ++i) texts.push_back(tree.Items().Item(i)->Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "a1", "a2", "a2x", "b", "b1"}));
  EXPECT_EQ(b->AbsoluteIndex(), 4);
  tree.Items().Delete(a2);
  EXPECT_EQ(b->AbsoluteIndex(), 2);
  EXPECT_EQ(a->Count(), 1);
}

TEST(ControlsTest, LoadedRunsOnceForEveryComponentAfterTheDesign) {
  static std::vector<std::string>* log;
  struct Probe : TComponent {
    using TComponent::TComponent;
    void Loaded() override { log->push_back(Name() + (Loading() ? " loading" : "")); }
  };
  std::vector<std::string> seen;
  log = &seen;
  Probe owner(nullptr, "form");
  new Probe(&owner, "a");
  new Probe(&owner, "b");
  owner.BeginLoading();
  EXPECT_TRUE(owner.Components(1)->Loading());
  owner.EndLoading();
  owner.EndLoading();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "form"}));
}

TEST(ControlsTest, MenuItemsLeaveTheirMenuInEitherOrder) {
  auto form = std::make_unique<TForm>(nullptr, "frm");
  auto* menu = new TPopupMenu(form.get(), "pm");
  auto* file = new TMenuItem(form.get(), "miFile");
  auto* open = new TMenuItem(form.get(), "miOpen");
  menu->Items().Add(file);
  file->Add(open);
  SetPropValue(open, "Caption", Variant("Open"));
  delete open;
  EXPECT_EQ(file->Count(), 0);
  EXPECT_EQ(form->ComponentCount(), 2);
  file->Add(new TMenuItem(form.get(), "miSave"));
  EXPECT_EQ(form->ComponentCount(), 3);
  form.reset();  // the menu goes after its items, which go before it: nothing is freed twice
}

TEST(ControlsTest, BitmapKeepsPixelsAndFindsItsTransparentColour) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  b.SetSize(2, 2);
  b.Fill(clRed);
  b.SetPixel(0, 1, clBtnFace);
  EXPECT_EQ(b.TransparentColor(), 0xC0C0C0);
  b.SetSize(4, 2);
  EXPECT_EQ(b.Pixel(1, 0), clRed);
  EXPECT_EQ(b.Pixel(3, 0), clBlack);
  EXPECT_EQ(GetPropValue(&b, "Width").AsInt(), 4);
  b.SetTransparentColor(clWhite);
  EXPECT_EQ(b.TransparentColor(), clWhite);
  TBitmap c;
  c.Assign(b);
  EXPECT_EQ(c.Width(), 4);
  EXPECT_EQ(c.TransparentColor(), clWhite);
}

}  // namespace
}  // namespace helmsor
