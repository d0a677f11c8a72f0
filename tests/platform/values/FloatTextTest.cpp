// Number texts must not follow the host's locale: a server whose LC_NUMERIC
// says "," writes and reads numbers exactly as one with "C".
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "helmsor/Variant.h"
#include "platform/values/FloatText.h"
#include "support/TestSupport.h"

namespace helmsor {
namespace {

struct NumberCase {
  double value;
  int precision;
  const char* text;
};

const NumberCase kTexts[] = {
    {3.25, 15, "3.25"},      {-1.5, 15, "-1.5"},     {0.1, 15, "0.1"},       {1e20, 15, "1E20"},
    {1.5e-7, 15, "1.5E-7"}, {123456.0, 15, "123456"}, {0.001, 15, "0.001"}, {3.1415927f, 7, "3.141593"},
};

struct ParseCase {
  const char* text;
  bool ok;
  double value;
};

const ParseCase kParses[] = {
    {"2.5", true, 2.5}, {" +12 ", true, 12},  {"-1.5e3", true, -1500}, {"1e-400", true, 0},
    {"1e400", false, 0}, {"2,5", false, 0}, {"0x1E", false, 0},     {"inf", false, 0},
    {"", false, 0},      {".5", true, 0.5},
};

void ExpectNumbersInCForm() {
  for (const NumberCase& c : kTexts) EXPECT_EQ(FloatText(c.value, c.precision), c.text) << c.text;
  for (const ParseCase& c : kParses) {
    double v = -99;
    EXPECT_EQ(ParseDecimal(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  EXPECT_EQ(Variant("2.5").AsFloat(), 2.5);
  EXPECT_EQ(Variant(3.25).AsString(), "3.25");
}

TEST(FloatTextTest, NumbersInCForm) { ExpectNumbersInCForm(); }

// A German locale, built into a temporary folder with localedef (glibc reads
// LOCPATH), writes "3,25" and reads "2.5" as 2 through the C library.
TEST(FloatTextTest, NumbersIgnoreACommaDecimalLocale) {
  test::TempDir dir;
  std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir.Path() + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir.Path() + "/de_DE.UTF-8"))
    GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
  const char* old = std::getenv("LOCPATH");
  std::string saved = old ? old : "";
  setenv("LOCPATH", dir.Path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  ExpectNumbersInCForm();
  std::setlocale(LC_NUMERIC, "C");
  if (old) setenv("LOCPATH", saved.c_str(), 1); else unsetenv("LOCPATH");
}

}  // namespace
}  // namespace helmsor
