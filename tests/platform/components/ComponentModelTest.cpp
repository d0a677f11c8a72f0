#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/components/ComCtrls.h"
#include "platform/components/Forms.h"
#include "platform/components/Grids.h"
#include "platform/components/ListControls.h"
#include "platform/components/Menus.h"

namespace helmsor {
namespace {

// A small window with one component of most classes, as a design would make.
struct Window {
  TForm form{nullptr, "frmTest"};
  TLabel* label = new TLabel(&form, "Label1");
  TBevel* bevel = new TBevel(&form, "Bevel1");
  TComboBox* combo = new TComboBox(&form, "cbKind");
  TListView* list = new TListView(&form, "lvRows");
  TDBGrid* grid = new TDBGrid(&form, "dbgRows");
  TSpeedButton* button = new TSpeedButton(&form, "sbOK");
  TGauge* gauge = new TGauge(&form, "StatusBar");
};

TEST(ComponentModelTest, GenericWriterConvertsTextToThePropertyType) {
  Window w;
  struct Case {
    TPersistent* obj;
    const char* prop;
    Variant value;
    const char* expected;  // GetPropValue as text afterwards
  };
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

TEST(ComponentModelTest, GenericWriterRefusesWhatDoesNotConvert) {
  Window w;
  struct Case {
    TPersistent* obj;
    const char* prop;
    Variant value;
    bool missing;  // EPropertyError rather than EPropertyConvertError
  };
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
  EXPECT_EQ(w.combo->Style(), 0);
}

TEST(ComponentModelTest, ColourAndCharsetIdentifiersAreRegistered) {
  TIdentToInt colour = FindIdentToInt(TypeColor());
  TIdentToInt charset = FindIdentToInt(TypeFontCharset());
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(charset, nullptr);
  EXPECT_EQ(FindIdentToInt(TypeInteger()), nullptr);
  struct Case {
    TIdentToInt conv;
    const char* ident;
    int64_t value;
  };
  const Case cases[] = {
      {colour, "clBlue", 0xFF0000},          {colour, "CLWINDOWTEXT", clWindowText}, {colour, "clBtnFace", clBtnFace},
      {charset, "GB2312_CHARSET", 134},      {charset, "CHINESEBIG5_CHARSET", 136},  {charset, "ANSI_CHARSET", 0},
      {charset, "DEFAULT_CHARSET", 1},
  };
  for (const Case& c : cases) {
    int64_t v = -1;
    EXPECT_TRUE(c.conv(c.ident, &v)) << c.ident;
    EXPECT_EQ(v, c.value) << c.ident;
  }
  int64_t v;
  EXPECT_FALSE(colour("clNoSuchColour", &v));
  std::string ident;
  EXPECT_TRUE(FindIntToIdent(TypeFontCharset())(136, &ident));
  EXPECT_EQ(ident, "CHINESEBIG5_CHARSET");
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
  EXPECT_EQ(ColorToRGB(clBtnHighlight), 0xFFFFFF);
  EXPECT_EQ(ColorToRGB(clBtnShadow), 0x808080);
}

TEST(ComponentModelTest, ClassesAndPropertyTypesByName) {
  Window w;
  std::vector<std::string> names;
  for (int i = 0; i < w.form.ComponentCount(); ++i) names.push_back(w.form.Components(i)->ClassName());
  EXPECT_EQ(names, (std::vector<std::string>{"TLabel", "TBevel", "TComboBox", "TListView", "TDBGrid",
                                             "TSpeedButton", "TGauge"}));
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
    EXPECT_EQ(p == nullptr ? "" : p->type->name, std::string(c.type == nullptr ? "" : c.type)) << c.prop;
  }
  EXPECT_EQ(GetObjectProp(w.grid, "Columns"), &w.grid->Columns());
  EXPECT_EQ(GetObjectProp(w.grid, "Caption"), nullptr);
  EXPECT_EQ(w.form.FindComponent("CBKIND"), w.combo);
  std::string name;
  EXPECT_TRUE(w.label->GetStrProp("name", &name));
  EXPECT_EQ(name, "Label1");
}

}  // namespace
}  // namespace helmsor
