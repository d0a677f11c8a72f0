// ConvertForm on real components: what each interface code page does to a
// window, ExceptList entries, and the class steps.
#include <gtest/gtest.h>

#include "platform/values/CodePage.h"
#include "platform/components/ComCtrls.h"
#include "platform/components/Forms.h"
#include "platform/components/Grids.h"
#include "platform/components/ListControls.h"
#include "platform/components/Menus.h"
#include "ui/CodeConverter.h"
#include "ui/UiEnv.h"

namespace helmsor::test {
namespace {

// A window designed in simplified Chinese (texts in the process code page,
// UTF-8 here; the BIG5-system case keeps to characters BIG5 holds).
struct Window {
  // The items go in before the index, as index 1 needs the second item to exist.
  explicit Window(const char* caption = "干部里面") {
    form.SetCaption(caption);
    label->SetCaption("会计凭证");
    combo->Items().SetText("报表\r\n审核\r\n");
    combo->SetItemIndex(1);
    list->Items().SetText("进度\r\n");
    menu->Items().Add(new TMenuItem(&form, "mnuFile"));
  }
  // The form has to stay the first member: members are initialised in the order of declaration,
  // and the components below take its address as they are created.
  TForm form{nullptr, "frmTest"};
  TLabel* label = new TLabel(&form, "Label1");
  TComboBox* combo = new TComboBox(&form, "ComboBox1");
  TListBox* list = new TListBox(&form, "ListBox1");
  TPopupMenu* menu = new TPopupMenu(&form, "PopupMenu1");
};

// UiEnv takes the system's code page and Configure the interface's. Here both are 936, so there is
// nothing to translate and no translator. The combo style and the menu's drawing are checked as
// well, because a BIG5 interface changes both.
TEST(ConvertForm, GBInterfaceOnAGBSystemLeavesTheWindowAlone) {
  UiEnv env(936);
  env.Configure(dtClient, "936");
  TCodeConverter conv;
  ASSERT_FALSE(conv.HasTranslator());
  Window w("caption");
  std::string font = w.label->Font().Name();
  conv.ConvertForm(&w.form, "", true);
  EXPECT_EQ(w.form.Caption(), "caption");
  EXPECT_EQ(w.label->Caption(), "会计凭证");
  EXPECT_EQ(w.label->Font().Name(), font);
  EXPECT_EQ(w.combo->Style(), 0);
  EXPECT_FALSE(w.menu->OwnerDraw());
}

TEST(ConvertForm, Big5InterfaceConvertsTextsFontsAndListStyles) {
  UiEnv env(65001);
  env.Configure(dtClient, "950");
  TCodeConverter conv;
  Window w;
  // Counted beforehand, so the test checks for one more hint window whatever the count was.
  int hintWindows = Application().HintWindowCount();
  conv.ConvertForm(&w.form, "", true);
  EXPECT_EQ(w.label->Caption(), "會計憑證");
  EXPECT_EQ(w.label->Font().Name(), "SimSun");
  EXPECT_EQ(w.label->Font().Charset(), 136);
  EXPECT_EQ(w.combo->Items().Text(), "報表\r\n審核\r\n");
  EXPECT_EQ(w.combo->Style(), 3);  // drop-down: owner-drawn variable, then fixed by its class
  // The selection must survive the rewriting of the item texts.
  EXPECT_EQ(w.combo->ItemIndex(), 1);
  EXPECT_EQ(w.list->Style(), 1);
  EXPECT_EQ(w.list->Items()[0], "進度");
  EXPECT_TRUE(w.menu->OwnerDraw());
  EXPECT_EQ(Screen().HintFont().Charset(), 136);
  EXPECT_EQ(Screen().MenuFont().Name(), "SimSun");
  EXPECT_TRUE(Application().ShowHint());
  EXPECT_EQ(Application().HintWindowCount(), hintWindows + 1);
  // The system draws window captions in its own code page (not BIG5 here).
  EXPECT_EQ(w.form.Caption(), "干部里面");
}

// The reverse of the case above: ctGBFont changes fonts but leaves component texts as they are.
// The caption is the exception, since the system draws it in BIG5: its simplified characters
// become traditional ones.
TEST(ConvertForm, GBInterfaceOnABig5SystemConvertsOnlyTheWindowCaption) {
  UiEnv env(950);
  env.Configure(dtClient, "936");
  TCodeConverter conv;
  ASSERT_EQ(conv.UIConvertType(), ctGBFont);
  // Texts in the process's code page, BIG5.
  auto big5 = [](const char* utf8) { return ConvertCodePage(utf8, 65001, 950); };
  Window w;
  // Only these two texts are replaced by BIG5 bytes. The combo keeps the UTF-8 literals from
  // Window, and the last check expects them back byte for byte.
  w.form.SetCaption(big5("干部里面"));
  w.label->SetCaption(big5("干部"));
  conv.ConvertForm(&w.form, "", true);
  EXPECT_EQ(w.form.Caption(), big5("幹部裡面"));
  EXPECT_EQ(w.label->Caption(), big5("干部"));
  EXPECT_EQ(w.label->Font().Charset(), 134);
  EXPECT_EQ(w.combo->Items()[0], "报表");
}

TEST(ConvertForm, ExceptListEntriesHoldComponentsBack) {
  UiEnv env(65001);
  env.Configure(dtClient, "950");
  TCodeConverter conv;
  TForm form(nullptr, "frm");
  auto* held = new TLabel(&form, "Label1");  // empty second field: nothing converted
  auto* fontKept = new TLabel(&form, "lblTitle");
  auto* itemsBox = new TComboBox(&form, "ItemsBox");
  auto* free = new TLabel(&form, "Label2");
  // The list's type is spelled out because the pointers are of different classes, from which no
  // common element type could be deduced.
  for (TControl* c : std::initializer_list<TControl*>{held, fontKept, itemsBox, free}) {
    c->SetCaption("凭证");
    // Every component starts with ParentFont on, so the checks below can tell where the conversion
    // switched it off.
    SetOrdProp(c, "ParentFont", 1);
  }
  itemsBox->Items().SetText("报表\r\n");
  // An entry is a component name, the separator \x03 and what to hold back. LABEL1 stands for
  // Label1, so the case of the name does not matter. A hex escape takes in every hex digit after
  // it: a second field that begins with 0-9 or a-f, in either case, needs a literal of its own.
  conv.ExceptList().Add("LABEL1\x03");
  // "TitleFont" holds back the font too: a plain substring test.
  conv.ExceptList().Add("lblTitle\x03TitleFont");
  // The name takes part in the test: "ItemsBox" holds back its items.
  conv.ExceptList().Add("ItemsBox\x03Hint");
  // "Y" is the switch that makes the conversion consult ExceptList.
  conv.ConvertForm(&form, "Y", true);

  EXPECT_EQ(held->Caption(), "凭证");
  EXPECT_NE(held->Font().Name(), "SimSun");
  // Holding the label back still touches it: ParentFont goes from 1 to 0, while the free label
  // below keeps its 1.
  EXPECT_EQ(GetOrdProp(held, "ParentFont"), 0);
  // "TitleFont" does not contain "Caption", so the text is converted although the font is not.
  EXPECT_EQ(fontKept->Caption(), "憑證");
  EXPECT_NE(fontKept->Font().Name(), "SimSun");
  EXPECT_EQ(itemsBox->Items()[0], "报表");
  // 4 is the owner-drawn variable style; the class step would have gone on to 3, as in the BIG5
  // test above.
  EXPECT_EQ(itemsBox->Style(), 4);  // its class step is skipped
  EXPECT_EQ(free->Caption(), "憑證");
  EXPECT_EQ(GetOrdProp(free, "ParentFont"), 1);

  // Without the switch the list is not looked at.
  TLabel again(&form, "Label1");
  // This label has the name of the fully held entry, so its converted caption shows that the entry
  // was ignored.
  again.SetCaption("凭证");
  conv.ConvertForm(&form, "", false);
  EXPECT_EQ(again.Caption(), "憑證");
}

TEST(ConvertForm, ClassStepsForListsTreesGridsAndNavigators) {
  UiEnv env(65001);
  env.Configure(dtClient, "950");
  TCodeConverter conv;
  TForm form(nullptr, "frm");
  // A list view without rows, to show that column captions do not depend on there being items.
  auto* columnsOnly = new TListView(&form, "lvEmpty");
  columnsOnly->Columns().Add()->SetCaption("凭证");
  auto* lv = new TListView(&form, "lv");
  lv->Columns().Add()->SetCaption("报表");
  lv->Columns().Add()->SetCaption("审核");
  lv->Columns().Add()->SetCaption("进度");
  TListItem* item = lv->Items().Add();
  item->SetCaption("会计");
  item->SubItems().Add("批处理");  // no second sub-item: column 2 finds none
  auto* tree = new TTreeView(&form, "tv");
  // The inner Add runs first, so the parent is item 0 and its child item 1, the indices used
  // below.
  tree->Items().AddChild(tree->Items().Add("会计"), "凭证");
  auto* grid = new TStringGrid(&form, "sg");
  grid->SetColCount(2);
  grid->SetRowCount(2);
  grid->SetCells(1, 1, "报表");
  auto* nav = new TDBNavigator(&form, "nav");
  nav->Hints().SetText("审核\r\n");
  auto* tabs = new TTabSet(&form, "tabs");
  tabs->Tabs().SetText("凭证\r\n报表\r\n");
  tabs->SetTabIndex(1);

  conv.ConvertForm(&form, "", false);  // not deep: trees and grids stay
  EXPECT_EQ(columnsOnly->Columns().Items(0)->Caption(), "憑證");
  EXPECT_EQ(lv->Columns().Items(1)->Caption(), "審核");
  EXPECT_EQ(item->Caption(), "會計");
  EXPECT_EQ(item->SubItems()[0], "批處理");
  // Column 0 is the item's caption and column 1 its sub-item 0. Column 2 would be sub-item 1,
  // which must not be added on the way.
  EXPECT_EQ(item->SubItems().Count(), 1);
  EXPECT_EQ(tree->Items().Item(1)->Text(), "凭证");
  EXPECT_EQ(grid->Cells(1, 1), "报表");
  EXPECT_EQ(nav->Hints()[0], "審核");
  EXPECT_EQ(tabs->Tabs().Text(), "憑證\r\n報表\r\n");
  // Rewriting the tab texts must not move the selected tab.
  EXPECT_EQ(tabs->TabIndex(), 1);

  // The same window again, now deep. Only what the first pass left in simplified Chinese is
  // checked, along with a cell that was never filled and must stay empty.
  conv.ConvertForm(&form, "", true);
  EXPECT_EQ(tree->Items().Item(0)->Text(), "會計");
  EXPECT_EQ(tree->Items().Item(1)->Text(), "憑證");
  EXPECT_EQ(grid->Cells(1, 1), "報表");
  EXPECT_EQ(grid->Cells(0, 0), "");
}

TEST(ConvertForm, WithoutATranslatorValuesComeBackUnchanged) {
  UiEnv env(65001);
  env.Configure(dtClient, "936");
  TCodeConverter conv;
  EXPECT_EQ(conv.ConvertUIValue(Variant("凭证")).AsString(), "凭证");
  EXPECT_EQ(conv.ConvertGBToBig5("凭证"), "凭证");
  TLabel label(nullptr, "l");
  label.SetCaption("凭证");
  // Even when the direction is named outright, the caption stays as it was.
  conv.ConvertCaption(&label, ctGBToBig5);
  EXPECT_EQ(label.Caption(), "凭证");
  // SetTypeFont is static and works on the font alone, so it takes effect without a translator.
  TCodeConverter::SetTypeFont(ctBig5Font, &label.Font());
  EXPECT_EQ(label.Font().Charset(), 136);
  // The charset is 136 at this point, so ctNone does not mean "leave alone": it sets 134, the
  // charset that ctGBFont gave the label in the BIG5-system test.
  TCodeConverter::SetTypeFont(ctNone, &label.Font());
  EXPECT_EQ(label.Font().Charset(), 134);
}

}  // namespace
}  // namespace helmsor::test
