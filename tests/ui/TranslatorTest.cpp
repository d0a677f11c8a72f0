// The translator: where it finds the library, what it refuses, and real
// GB/BIG5 round trips through the shipped translation library.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "helmsor/Exceptions.h"
#include "platform/values/CodePage.h"
#include "support/FakeEnv.h"
#include "support/TestSupport.h"
#include "ui/TranslatorU.h"
#include "ui/UiEnv.h"

namespace helmsor::test {
namespace {

// The host program's folder is a test folder; the system's library search
// knows only the names the test gives it; loaded libraries are counted.
class LibraryEnv : public FakeEnv {
 public:
  explicit LibraryEnv(std::string programDir) : programDir_(std::move(programDir)) {}
  std::string ExecutableDir() override { return programDir_; }
  std::unique_ptr<DynLib> LoadLibrary(const std::string& path) override {
    tried.push_back(path);
    std::string file = path;
    if (path.find('/') == std::string::npos) {
      auto it = systemLibraries.find(path);
      if (it == systemLibraries.end()) throw EOSError("Cannot load library \"" + path + "\": not found", ENOENT);
      file = it->second;
    }
    return std::make_unique<Counted>(FakeEnv::LoadLibrary(file), &live);
  }

  std::vector<std::string> tried;
  std::map<std::string, std::string> systemLibraries;
  int live = 0;

 private:
  class Counted : public DynLib {
   public:
    Counted(std::unique_ptr<DynLib> lib, int* live) : lib_(std::move(lib)), live_(live) { ++*live_; }
    ~Counted() override { --*live_; }
    void* Symbol(const std::string& name) override { return lib_->Symbol(name); }
    const std::string& Path() const override { return lib_->Path(); }

   private:
    std::unique_ptr<DynLib> lib_;
    int* live_;
  };
  std::string programDir_;
};

TEST(Translator, LoadsByNameAndRefusesALibraryWithoutBothConversions) {
  struct Case {
    const char* library;  // built library copied into the program's folder; "" none
    const char* error;
  } cases[] = {
      {"TranslatorOnlyConversions", ""},
      {"TranslatorNoBig5ToGB", "Get Library Procedure Address Error!"},
      {"", "Load Library Dodaradadi.dll Error!"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    if (*c.library) WriteFile(dir.Path() + "Dodaradadi.so", ReadFile(BuiltLibrary(c.library)));
    LibraryEnv env(dir.Path());
    ScopedEnv scoped(&env);
    std::unique_ptr<TTranslator> t;
    EXPECT_EQ(ErrorOf([&] { t = std::make_unique<TTranslator>(); }), c.error) << c.library;
    // A translator that failed has let its library go.
    EXPECT_EQ(env.live, t ? 1 : 0) << c.library;
    if (!t) continue;
    EXPECT_EQ(t->TranslateGBToBig5(""), "[big5:]");  // an empty text still reaches the library
    EXPECT_EQ(t->TranslateBig5ToGB("abc"), "[gb:abc]");
    t.reset();
    EXPECT_EQ(env.live, 0);
  }
}

TEST(Translator, ProgramFolderFirstThenTheSystemSearch) {
  TempDir dir;
  LibraryEnv env(dir.Path());
  env.systemLibraries["Dodaradadi.so"] = BuiltLibrary("TranslatorOnlyConversions");
  ScopedEnv scoped(&env);
  {
    TTranslator t;  // nothing beside the program: the system's search
    EXPECT_EQ(env.tried, std::vector<std::string>{"Dodaradadi.so"});
  }
  WriteFile(dir.Path() + "Dodaradadi.so", ReadFile(BuiltLibrary("Dodaradadi")));
  env.tried.clear();
  {
    TTranslator t;
    EXPECT_EQ(env.tried, std::vector<std::string>{dir.Path() + "Dodaradadi.so"});
    EXPECT_EQ(t.TranslateGBToBig5("abc"), "abc");  // the real library, not the marking one
  }
  // A file of that name that is no library is a load error as well (a new
  // file: the loader may still map the old one).
  env.RemoveFile(dir.Path() + "Dodaradadi.so");
  WriteFile(dir.Path() + "Dodaradadi.so", "not a library");
  EXPECT_EQ(ErrorOf([] { TTranslator broken; }), "Load Library Dodaradadi.dll Error!");
}

TEST(Translator, AFailedConversionNamesTheLibraryAndItsReason) {
  TempDir dir;
  WriteFile(dir.Path() + "Dodaradadi.so", ReadFile(BuiltLibrary("TranslatorFailing")));
  LibraryEnv env(dir.Path());
  ScopedEnv scoped(&env);
  TTranslator t;
  EXPECT_EQ(ErrorOf([&] { t.TranslateGBToBig5("x"); }),
            "Dodaradadi.dll GBtoBIG5 failed: dictionary s2tw.json missing");
  EXPECT_EQ(ErrorOf([&] { t.TranslateBig5ToGB(""); }),
            "Dodaradadi.dll BIG5toGB failed: dictionary s2tw.json missing");
}

// The real library, loaded from the build.
class RealTranslator : public ::testing::Test {
 protected:
  RealTranslator() : env_(BuiltLibrary("Dodaradadi").substr(0, BuiltLibrary("Dodaradadi").rfind('/') + 1)) {}
  std::string ToBig5(const std::string& utf8) {
    return ConvertCodePage(t_->TranslateGBToBig5(ConvertCodePage(utf8, 65001, 936)), 950, 65001);
  }
  std::string ToGB(const std::string& utf8) {
    return ConvertCodePage(t_->TranslateBig5ToGB(ConvertCodePage(utf8, 65001, 950)), 936, 65001);
  }
  LibraryEnv env_;
  ScopedEnv scoped_{&env_};
  std::unique_ptr<TTranslator> t_ = std::make_unique<TTranslator>();
};

TEST_F(RealTranslator, RoundTripsErpTextThroughBig5) {
  struct Case {
    const char* simplified;
    const char* traditional;  // Taiwan standard forms
  } cases[] = {
      {"凭证审核完成", "憑證審核完成"},
      {"会计凭证批处理进度", "會計憑證批處理進度"},
      {"报表作业处理进度", "報表作業處理進度"},
      {"批处理进度显示", "批處理進度顯示"},
      {"审核作业进度显示", "審核作業進度顯示"},
      {"发票与头发", "發票與頭髮"},
      // Forms that differ by region: Taiwan writes 裡, 線, 為, 臺, 著 where
      // Hong Kong writes 裏, 綫, 爲, 台, 着.
      {"里面的线路为台湾着想", "裡面的線路為臺灣著想"},
      {"这个干部的面条", "這個幹部的麵條"},
      {"凭证 NO.0001: 金额 1,234.50 元", "憑證 NO.0001: 金額 1,234.50 元"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToBig5(c.simplified), c.traditional) << c.simplified;
    EXPECT_EQ(ToGB(c.traditional), c.simplified) << c.traditional;
  }
}

TEST_F(RealTranslator, WhatBig5CannotHoldBecomesTheDefaultCharacter) {
  // ā, ü and 堃 are in GBK but not in BIG5; so is a broken GB byte pair.
  EXPECT_EQ(t_->TranslateGBToBig5(ConvertCodePage("pīn ā ü 堃!", 65001, 936)), "p?n ? ? ?!");
  EXPECT_EQ(t_->TranslateGBToBig5("a\xD6"), "a?");
  EXPECT_EQ(t_->TranslateGBToBig5("\x81\x20z"), "? z");
  // A NUL character is kept in its place and the text after it converted.
  std::string withNul = ConvertCodePage("会计", 65001, 936) + std::string(1, '\0') + ConvertCodePage("凭证", 65001, 936);
  EXPECT_EQ(t_->TranslateGBToBig5(withNul),
            ConvertCodePage("會計", 65001, 950) + std::string(1, '\0') + ConvertCodePage("憑證", 65001, 950));
}

TEST_F(RealTranslator, TextsOfAnyLengthConvertCompletely) {
  // The euro is one byte in GBK and two in BIG5: the result outgrows the
  // first buffer the translator offers.
  std::string euros(5000, '\x80');
  std::string big5 = t_->TranslateGBToBig5(euros);
  ASSERT_EQ(big5.size(), 10000u);
  EXPECT_EQ(big5.substr(0, 4), "\xA3\xE1\xA3\xE1");
  std::string sentence = ConvertCodePage("会计凭证批处理进度。", 65001, 936);
  std::string longText;
  for (int i = 0; i < 20000; ++i) longText += sentence;
  std::string back = t_->TranslateBig5ToGB(t_->TranslateGBToBig5(longText));
  EXPECT_EQ(back.size(), longText.size());
  EXPECT_TRUE(back == longText);
}

}  // namespace
}  // namespace helmsor::test
