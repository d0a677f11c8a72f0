// The code converter's settings by design type and its value conversion.
#include <gtest/gtest.h>

#include "helmsor/Exceptions.h"
#include "ui/CodeConverter.h"
#include "ui/UiEnv.h"

namespace helmsor::test {
namespace {

// Checks how a converter picks its code pages, conversion type and translator from the
// configuration file of its design type, then how it converts single values and arrays. Each test
// sets up a UiEnv with a system code page and writes the settings before it makes the converter,
// because the constructor already reads them and loads the translation library. SetDesignType
// repeats that reading later. The value tests share a fixture whose interface is BIG5, so
// ConvertUIValue there means GB to BIG5.
TEST(CodeConverterSettings, ComeFromTheConfigurationOfTheDesignType) {
  struct Case {
    int systemCodePage;
    const char* serverUI;  // "" leaves the key out
    // In the first three rows the two files disagree, so a converter that read the other design
    // type's file would report the wrong ui and fail.
    const char* clientUI;
    TDesignType design;
    // The code page the converter reports, which can differ from the one set: 65001 comes out as
    // "437", and ui follows it when the key is left out.
    const char* os;
    const char* ui;
    TConvertType type;
    // True for ctGBFont too, although that type leaves values unconverted: a GB interface on a
    // BIG5 system still needs its window caption translated.
    bool translator;
  } cases[] = {
      {936, "936", "950", dtServer, "936", "936", ctNone, false},    // GB on a GB system: nothing to do
      {936, "950", "936", dtServer, "936", "950", ctGBToBig5, true},  // the server's BIG5 interface
      {936, "950", "936", dtClient, "936", "936", ctNone, false},     // the client file says GB
      {950, "936", "", dtServer, "950", "936", ctGBFont, true},       // GB on a BIG5 system
      {950, "", "", dtClient, "950", "950", ctGBToBig5, true},        // the system's code page by default
      {65001, "", "", dtServer, "437", "437", ctNone, false},
  };
  for (const Case& c : cases) {
    UiEnv env(c.systemCodePage);
    env.Configure(dtServer, c.serverUI);
    env.Configure(dtClient, c.clientUI);
    TCodeConverter conv(nullptr, c.design);
    SCOPED_TRACE(std::to_string(c.systemCodePage) + " " + c.serverUI + "/" + c.clientUI);
    EXPECT_EQ(conv.OSCodePage(), c.os);
    EXPECT_EQ(conv.UICodePage(), c.ui);
    EXPECT_EQ(conv.UIConvertType(), c.type);
    EXPECT_EQ(conv.HasTranslator(), c.translator);
  }
}

TEST(CodeConverterSettings, ALaterDesignTypeReadsItsConfiguration) {
  UiEnv env(936);
  env.Configure(dtServer, "950");
  TCodeConverter conv;  // client: GB
  EXPECT_FALSE(conv.HasTranslator());
  // The translator must follow the settings both ways: 950 on a 936 system brings it in, and going
  // back to the client's GB drops it again.
  conv.SetDesignType(dtServer);
  EXPECT_EQ(conv.UICodePage(), "950");
  EXPECT_TRUE(conv.HasTranslator());
  conv.SetDesignType(dtClient);
  EXPECT_FALSE(conv.HasTranslator());
}

TEST(CodeConverterSettings, NoTranslationLibraryNoConverter) {
  UiEnv env(936);
  env.Configure(dtServer, "950");
  // Has to come before the constructor, which loads the library for this GB to BIG5 setting and
  // lets the failure out as an exception.
  env.HideTranslationLibrary();
  EXPECT_EQ(ErrorOf([] { TCodeConverter conv(nullptr, dtServer); }), "Load Library Dodaradadi.dll Error!");
}

class ConvertValue : public ::testing::Test {
 protected:
  UiEnv env_{65001};
  // Members are initialised in declaration order, so this one exists only to run Configure after
  // env_ is made and before conv_ reads the settings; moving it would build conv_ unconfigured.
  bool configured_ = (env_.Configure(dtServer, "950"), true);
  TCodeConverter conv_{nullptr, dtServer};
};

TEST_F(ConvertValue, TextsNumbersAndNothing) {
  EXPECT_EQ(conv_.ConvertUIValue(Variant("会计凭证")).AsString(), "會計憑證");
  EXPECT_EQ(conv_.ConvertValue(ctBig5ToGB, Variant("會計憑證")).AsString(), "会计凭证");
  // A number comes back as its text, passed through the translator.
  Variant n = conv_.ConvertValue(ctGBToBig5, Variant(int32_t{42}));
  EXPECT_TRUE(n.IsString());
  EXPECT_EQ(n.AsString(), "42");
  EXPECT_TRUE(conv_.ConvertUIValue(Variant()).IsEmpty());
  EXPECT_TRUE(conv_.ConvertUIValue(Variant::Null()).IsNull());
  // These types hand the value back as it is, so 7 stays a number, whereas 42 above became text.
  for (TConvertType t : {ctNone, ctBig5Font, ctGBFont}) {
    Variant v = conv_.ConvertValue(t, Variant(int32_t{7}));
    EXPECT_FALSE(v.IsString()) << int(t);
    EXPECT_EQ(conv_.ConvertValue(t, Variant("会计")).AsString(), "会计") << int(t);
  }
  EXPECT_EQ(conv_.ConvertGBToBig5(""), "");
  EXPECT_EQ(conv_.ConvertBig5ToGB("報表"), "报表");
}

TEST_F(ConvertValue, ArraysElementByElementNestedArraysIncluded) {
  Variant inner = Variant::ArrayOf({Variant("审核"), Variant()});
  Variant v = Variant::ArrayOf({Variant("报表"), inner, Variant::Null(), Variant(int32_t{5})});
  Variant out = conv_.ConvertUIValue(v);
  EXPECT_EQ(out[0].AsString(), "報表");
  EXPECT_EQ(out[1][0].AsString(), "審核");
  EXPECT_TRUE(out[1][1].IsEmpty());
  EXPECT_TRUE(out[2].IsNull());
  // The 5 turns into text inside an array just as a single number does, while empty and null
  // elements keep their kind.
  EXPECT_EQ(out[3].Type(), VarType::String);
  EXPECT_EQ(v[0].AsString(), "报表");  // the value itself is left as it was

  // The second dimension runs from 1 to 2, so the result must keep lower bounds other than zero;
  // the elements never set, such as (0, 2), stay empty.
  Variant grid = Variant::Array({{0, 1}, {1, 2}});
  grid.At(0, 1) = "进度";
  grid.At(1, 2) = "批处理";
  Variant g = conv_.ConvertUIValue(grid);
  EXPECT_EQ(g.At(0, 1).AsString(), "進度");
  EXPECT_EQ(g.At(1, 2).AsString(), "批處理");
  EXPECT_TRUE(g.At(0, 2).IsEmpty());
  // Font-only types leave the elements.
  EXPECT_EQ(conv_.ConvertValue(ctGBFont, v)[0].AsString(), "报表");
}

}  // namespace
}  // namespace helmsor::test
