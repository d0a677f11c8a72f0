#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComCtrls.h"
#include "platform/Forms.h"
#include "platform/Grids.h"
#include "platform/ListControls.h"
#include "platform/Menus.h"

namespace helmsor {
namespace {

// A small window with one component of most classes, as a design would make.
struct Window {
  // The form must stay the first member: members are initialised in order of declaration, and each
  // control below takes its address as owner. The controls are plain pointers because the form
  // deletes what it owns.
  TForm form{nullptr, "frmTest"};
  TLabel* label = new TLabel(&form, "Label1");
  TBevel* bevel = new TBevel(&form, "Bevel1");
  TComboBox* combo = new TComboBox(&form, "cbKind");
  TListView* list = new TListView(&form, "lvRows");
  TDBGrid* grid = new TDBGrid(&form, "dbgRows");
  TSpeedButton* button = new TSpeedButton(&form, "sbOK");
  TGauge* gauge = new TGauge(&form, "StatusBar");
};

// Reading back as text shows the stored form, not the text written: blanks and set brackets are
// gone, and booleans come back as "True" or "False".
TEST(ComponentModelTest, GenericWriterConvertsTextToThePropertyType) {
  Window w;
  struct Case {
    TPersistent* obj;
    const char* prop;
    Variant value;
    const char* expected;  // GetPropValue as text afterwards
  };
  // Enumerations accept a name or an ordinal, so 3 is csOwnerDrawFixed. Colours are signed 32-bit
  // numbers: $80000008 is 2147483656, and less 4294967296 it reads back as -2147483640.
  const Case cases[] = {
      {w.label, "caption", Variant("Total"), "Total"},
      {&w.label->Font(), "Charset", Variant("134"), "134"},
      {&w.label->Font(), "Charset", Variant(136), "136"},
      {w.combo, "Style", Variant(" csDropDownList "), "csDropDownList"},
      {w.combo, "Style", Variant(3), "csOwnerDrawFixed"},
      {&w.label->Font(), "Style", Variant("[fsBold, fsItalic]"), "fsBold,fsItalic"},
      {&w.label->Font(), "Style", Variant("[]"), ""},
      {w.label, "Transparent", Variant("true"), "True"},
      {w.label, "Visible", Variant(false), "False"},
      {w.label, "Color", Variant("$FF0000"), "16711680"},
      {w.label, "Color", Variant("$80000008"), "-2147483640"},
      {w.gauge, "MaxValue", Variant(" 250 "), "250"},
  };
  for (const Case& c : cases) {
    SetPropValue(c.obj, c.prop, c.value);
    EXPECT_EQ(GetPropValue(c.obj, c.prop).AsString(), c.expected) << c.prop << " := " << c.value.AsString();
  }
}

// Two kinds of refusal are kept apart: the property is not there or cannot take a text at all, or
// the property exists but this value does not convert.
TEST(ComponentModelTest, GenericWriterRefusesWhatDoesNotConvert) {
  Window w;
  struct Case {
    TPersistent* obj;
    const char* prop;
    Variant value;
    bool missing;  // EPropertyError rather than EPropertyConvertError
  };
  // An ordinal past the end of the enumeration fails just like an unknown name, and one bad member
  // refuses the whole set.
  const Case cases[] = {
      {w.combo, "Style", Variant("csNoSuchStyle"), false},
      {w.combo, "Style", Variant(7), false},
      {&w.label->Font(), "Style", Variant("[fsBold,fsWide]"), false},
      {w.label, "Color", Variant("clBlue"), false},  // identifiers are the path setter's, not the writer's
      {w.label, "Left", Variant("ten"), false},
      {w.list, "Caption", Variant("x"), true},  // a list view publishes no caption
      {w.bevel, "Font", Variant("Tahoma"), true},
      {w.label, "Font", Variant("Tahoma"), true},  // an object cannot take a text
  };
  for (const Case& c : cases) {
    if (c.missing) EXPECT_THROW(SetPropValue(c.obj, c.prop, c.value), EPropertyError) << c.prop;
    else EXPECT_THROW(SetPropValue(c.obj, c.prop, c.value), EPropertyConvertError) << c.prop;
  }
  // Both refused writes to the style must leave it as it was: 0, the value of a new combo box.
  EXPECT_EQ(w.combo->Style(), 0);
}

TEST(ComponentModelTest, ColourAndCharsetIdentifiersAreRegistered) {
  TIdentToInt colour = FindIdentToInt(TypeColor());
  TIdentToInt charset = FindIdentToInt(TypeFontCharset());
  // These stop the test when a converter is missing, since the loop below would otherwise call
  // through a null function pointer.
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(charset, nullptr);
  EXPECT_EQ(FindIdentToInt(TypeInteger()), nullptr);
  struct Case {
    TIdentToInt conv;
    const char* ident;
    int64_t value;
  };
  // Colour numbers hold blue in the highest of their three bytes, so clBlue is 0xFF0000.
  // Identifiers match in either case.
  const Case cases[] = {
      {colour, "clBlue", 0xFF0000},          {colour, "CLWINDOWTEXT", clWindowText}, {colour, "clBtnFace", clBtnFace},
      {charset, "GB2312_CHARSET", 134},      {charset, "CHINESEBIG5_CHARSET", 136},  {charset, "ANSI_CHARSET", 0},
      {charset, "DEFAULT_CHARSET", 1},
  };
  for (const Case& c : cases) {
    // Starting from -1 makes sure that a converter really stores its result; ANSI_CHARSET is 0 and
    // could otherwise pass by chance.
    int64_t v = -1;
    EXPECT_TRUE(c.conv(c.ident, &v)) << c.ident;
    EXPECT_EQ(v, c.value) << c.ident;
  }
  int64_t v;
  EXPECT_FALSE(colour("clNoSuchColour", &v));
  std::string ident;
  EXPECT_TRUE(FindIntToIdent(TypeFontCharset())(136, &ident));
  EXPECT_EQ(ident, "CHINESEBIG5_CHARSET");
  // System colours are resolved to fixed values here, so drawing code gets the same greys and
  // white on each host.
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
  EXPECT_EQ(ColorToRGB(clBtnHighlight), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(clBtnShadow), 0x808080);
}

TEST(ComponentModelTest, ClassesAndPropertyTypesByName) {
  Window w;
  std::vector<std::string> names;
  // Components are listed in the order of their creation, which is the member order of Window.
  // Adding or moving a member there changes the expected list.
  for (int i = 0; i < w.form.ComponentCount(); ++i) names.push_back(w.form.Components(i)->ClassName());
  EXPECT_EQ(names, (std::vector<std::string>{"TLabel", "TBevel", "TComboBox", "TListView", "TDBGrid",
                                             "TSpeedButton", "TGauge"}));
  // The chain runs from the class itself up to TPersistent. InheritsFrom accepts a name from it in
  // either case, and a label is a control without being a TWinControl.
  EXPECT_EQ(w.combo->ClassType().Chain(),
            (std::vector<std::string>{"TComboBox", "TCustomComboBox", "TCustomListControl", "TWinControl", "TControl",
                                      "TComponent", "TPersistent"}));
  EXPECT_TRUE(w.combo->InheritsFrom("tcustomcombobox"));
  EXPECT_FALSE(w.label->InheritsFrom("TWinControl"));
  struct Case {
    TPersistent* obj;
    const char* prop;
    const char* type;  // nullptr: not published
  };
  const Case cases[] = {
      {w.combo, "Items", "TStrings"},       {w.combo, "Style", "TComboBoxStyle"}, {w.label, "Font", "TFont"},
      {w.label, "Caption", "TCaption"},     {w.bevel, "Font", nullptr},          {w.bevel, "Caption", nullptr},
      {w.list, "Caption", nullptr},         {w.list, "Columns", "TListColumns"}, {w.grid, "TitleFont", "TFont"},
      {w.button, "Glyph", "TBitmap"},       {w.button, "NumGlyphs", "TNumGlyphs"},
      {&w.form, "BorderIcons", "TBorderIcons"},
  };
  for (const Case& c : cases) {
    const TPropInfo* p = GetPropInfo(c.obj, c.prop);
    // An unpublished property has no info record. Both sides turn null into an empty string, so
    // one comparison serves rows with and without a type.
    EXPECT_EQ(p == nullptr ? "" : p->type->name, std::string(c.type == nullptr ? "" : c.type)) << c.prop;
  }
  // The object itself is returned, not a copy, so a change made through this pointer reaches the
  // grid. A name that yields no object gives nullptr.
  EXPECT_EQ(GetObjectProp(w.grid, "Columns"), &w.grid->Columns());
  EXPECT_EQ(GetObjectProp(w.grid, "Caption"), nullptr);
  EXPECT_EQ(w.form.FindComponent("CBKIND"), w.combo);
  std::string name;
  EXPECT_TRUE(w.label->GetStrProp("name", &name));
  EXPECT_EQ(name, "Label1");
}

TEST(ComponentModelTest, SelectionFollowsTheListAsAListControlKeepsIt) {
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

TEST(ComponentModelTest, DependentValuesStayRight) {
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

TEST(ComponentModelTest, TreeNodesByAbsoluteIndex) {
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

TEST(ComponentModelTest, LoadedRunsOnceForEveryComponentAfterTheDesign) {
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

TEST(ComponentModelTest, MenuItemsLeaveTheirMenuInEitherOrder) {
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

TEST(ComponentModelTest, BitmapKeepsPixelsAndFindsItsTransparentColour) {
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
