// The job's log lines are put together from a format escaped once and the
// row's values escaped as they come: the same line as the format filled in
// (FormatS) and escaped as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/LogLines.h"
#include "job/Vchx12Text.h"

namespace helmsor::test {
namespace {

TEST(JobLogLine, IsTheFormatFilledInAndEscapedAsAWhole) {
  const std::string formats[] = {
      "UPDATE ACTTA SET TA010='V' WHERE TA001='%S' AND TA002='%S' ",
      "%S%S",
      "%S",
      "",
      "no values at all",
      "a %d, a 100% and %%S: %S",  // a '%' before anything but S is text
      "ends in a %",
      "x<%S>&'%S'\t%S",  // more signs than values: nothing at the third
  };
  std::vector<Variant> values = {
      Variant::ArrayOf({Variant("V181"), Variant("00000000004")}),
      Variant::ArrayOf({Variant("a<b>&c"), Variant("line\r\nbreak\x7f")}),
      Variant::ArrayOf({Variant(""), Variant(std::string(40, 'y') + "<" + std::string(3, 'z'))}),
      Variant::ArrayOf({Variant(int32_t{42}), Variant::Null()}),  // no text: converted; null: nothing
      Variant::ArrayOf({Variant("\xe4\xb8\xad\xa4\x5c"), Variant("1234567"), Variant("one too many")}),
      Variant::ArrayOf({}),
      Variant("not an array"),
  };
  // Values of every short length, with a byte to escape at the start, in
  // the middle or at the end (short texts are read as two words).
  for (size_t n = 1; n <= 17; ++n)
    for (size_t at : {size_t{0}, n / 2, n - 1}) {
      std::string text(n, 'v');
      text[at] = n % 2 ? '\n' : '&';
      values.push_back(Variant::ArrayOf({Variant(text), Variant(std::string(n, 'w'))}));
    }
  std::vector<std::string_view> views;
  std::vector<std::string> held;
  for (const std::string& format : formats) {
    const TLogFormat compiled(format);
    for (const Variant& v : values) {
      TLogLines direct, whole;
      ValueTexts(v, views, held);
      direct.AddFormatted(compiled, views);
      whole.AddEscaped(FormatS(format, v));
      EXPECT_EQ(direct.Text(), whole.Text()) << format;
    }
  }
}

}  // namespace
}  // namespace helmsor::test
