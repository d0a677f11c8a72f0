/*
 * Checks the SQL conditions built from Variant values and the picking of single values out of a
 * parameter array. A value can be plain or an array whose element 0 is a tag that marks it as a
 * range or as a list. The builders return the condition by itself and also append it to a WHERE
 * text, so the table tests run each case twice, once from an empty text and once from a text that
 * already holds a condition. GetConditionKind and GetParamValue read the same tags, so the helpers
 * Range and List supply their input too.
 */
#include "lib/Conditions.h"

#include <gtest/gtest.h>

namespace helmsor {
namespace {

// Has no element at all, so there is not even a tag to read; the tests use it for that failure.
Variant EmptyArray() { return Variant::ArrayOf(std::vector<Variant>{}); }
Variant Range(Variant lo, Variant hi) { return Variant::ArrayOf({kRangeTag, lo, hi}); }
// Puts the tag in front, so List({"a", "b"}) is an array of three with its values at indexes 1 and
// 2.
Variant List(std::vector<Variant> values) {
  values.insert(values.begin(), Variant(kListTag));
  return Variant::ArrayOf(values);
}

struct CondCase {
  const char* what;
  Variant value;
  // Used by BuildCondition only; the table for BuildListCondition, which takes no option, leaves
  // it at 0.
  int option;
  std::string expected;  // empty: no condition
};

// Checks Cond, and the append to an empty and to a non-empty WHERE text.
void ExpectCondition(const CondCase& c, const std::string& expected, const std::string& cond,
                     const std::string& whereFromEmpty, const std::string& whereFromSome) {
  EXPECT_EQ(cond, expected) << c.what;
  // The comparison is exact down to the blanks. A range condition starts with a blank of its own,
  // so two blanks follow "Where". Without a condition both texts must stay as they were.
  EXPECT_EQ(whereFromEmpty, expected.empty() ? "" : "Where " + expected) << c.what;
  EXPECT_EQ(whereFromSome, expected.empty() ? "Where A=1" : "Where A=1 and " + expected) << c.what;
}

TEST(BuildCondition, WritesRangesAndLists) {
  const std::string none;
  // Option 1 quotes the bounds and keeps their blanks, 2 and 3 trim them and write them as
  // numbers, and 0 and 5 write nothing, except that a tagged list is written whatever the option.
  // Equal bounds become "=", and a plain value is a lower bound. An upper bound alone also admits
  // NULL fields, while a lower bound alone does not.
  const CondCase cases[] = {
      {"range", Range("0001", "0009"), 1, " (J.TA002 Between '0001' and '0009') "},
      {"upper bound only", Range("", "0009"), 1, " (J.TA002<= '0009' OR J.TA002 IS NULL )"},
      {"lower bound only", Range("0001", ""), 1, " (J.TA002>= '0001')"},
      {"equal bounds", Range("A", "A"), 1, " (J.TA002='A') "},
      {"bounds differing in case", Range("a", "A"), 1, " (J.TA002 Between 'a' and 'A') "},
      {"plain text is a lower bound", Variant("A"), 1, " (J.TA002>= 'A')"},
      {"untagged array is a range from 0", Variant::ArrayOf({"A", "B"}), 1, " (J.TA002 Between 'A' and 'B') "},
      {"quote doubled", Variant("O'Neil"), 1, " (J.TA002>= 'O''Neil')"},
      {"option 1 keeps blanks", Range(" 1", " 1"), 1, " (J.TA002=' 1') "},
      {"null bound is open", Variant::ArrayOf({kRangeTag, Variant::Null(), "9"}), 1,
       " (J.TA002<= '9' OR J.TA002 IS NULL )"},
      {"missing bound is open", Variant::ArrayOf({kRangeTag, "1"}), 1, " (J.TA002>= '1')"},
      {"nested bound is open", Variant::ArrayOf({kRangeTag, Variant::ArrayOf({"x"}), "9"}), 1,
       " (J.TA002<= '9' OR J.TA002 IS NULL )"},
      {"tagged list", List({"0001", "0002"}), 1, "(J.TA002 IN ('0001', '0002'))"},
      {"list ignores the option", List({"0001"}), 5, "(J.TA002 IN ('0001'))"},
      {"numbers unquoted", Range("1", "9"), 2, " (J.TA002 Between 1 and 9) "},
      {"numbers trimmed", Range(" 5 ", "5\t"), 3, " (J.TA002=5) "},
      {"signed decimal lower bound", Range("-1.5", Variant()), 2, " (J.TA002>=-1.5)"},
      {"unquoted upper bound", Range(Variant(), "+9"), 3, " (J.TA002<=+9 OR J.TA002 IS NULL )"},
      {"number variant", Variant(5), 2, " (J.TA002>=5)"},
      {"blank bounds are open after trimming", Range("  ", " "), 2, none},
      {"unassigned, option 1", Variant(), 1, none},
      {"unassigned, option 2", Variant(), 2, none},
      {"null", Variant::Null(), 1, none},
      {"empty range", Range("", ""), 1, none},
      {"option 5", Range("0001", "0009"), 5, none},
      {"option 0", Variant("A"), 0, none},
  };
  for (const auto& c : cases) {
    // cond starts as "stale" to show that a case without a condition empties it and does not leave
    // the old text behind.
    std::string cond = "stale", cond2, w1, w2 = "Where A=1";
    BuildCondition(w1, "J.TA002", c.value, c.option, cond);
    BuildCondition(w2, "J.TA002", c.value, c.option, cond2);
    ExpectCondition(c, c.expected, cond, w1, w2);
  }
}

TEST(BuildCondition, RefusesTextInUnquotedBounds) {
  // Option 2 puts the text into the SQL without quotes, so all of it must be a number: an optional
  // sign, digits, and a point only with digits on both sides. "1.", ".5" and "1e5" are refused for
  // that reason.
  const Variant values[] = {Variant("1; DROP TABLE ACTTA"), Range("1", "9 OR 1=1"), Variant("1."),
                            Variant(".5"), Variant("1e5"), Variant("abc"), Variant("--1")};
  for (const auto& v : values) {
    std::string where = "Where A=1", cond;
    EXPECT_THROW(BuildCondition(where, "F", v, 2, cond), EConvertError);
    // The error must come before anything is appended, so the caller keeps an unchanged WHERE
    // text.
    EXPECT_EQ(where, "Where A=1");
  }
}

TEST(BuildCondition, UnreadableTagFails) {
  std::string where = "Where A=1", cond;
  // A null in the place of the tag raises, unlike a null bound, which is merely open.
  EXPECT_THROW(BuildCondition(where, "F", Variant::ArrayOf({Variant::Null(), "1"}), 1, cond), EVariantError);
  EXPECT_THROW(BuildCondition(where, "F", EmptyArray(), 1, cond), EVariantError);
  EXPECT_EQ(where, "Where A=1");
}

TEST(BuildRangeCondition, SkipTagReadsFromIndexOne) {
  std::string where, cond;
  // With true the bounds are taken from indexes 1 and 2, and element 0 is passed over without
  // being checked: "x" is not a tag.
  BuildRangeCondition(where, "F", Variant::ArrayOf({"x", "1", "2"}), true, 1, cond);
  EXPECT_EQ(cond, " (F Between '1' and '2') ");
  EXPECT_EQ(where, "Where " + cond);
}

TEST(BuildListCondition, WritesTheValuesAfterElementZero) {
  const std::string none;
  // Element 0 is skipped whether or not it is a tag, so the untagged A, B gives only B and a range
  // gives both of its bounds. A nested array stands for its own element 0. Empty and null values
  // are left out, and if none remain there is no condition at all, not an empty IN list.
  const CondCase cases[] = {
      {"list", List({"0001", "0002"}), 0, "(J.TA001 IN ('0001', '0002'))"},
      {"untagged array skips element 0", Variant::ArrayOf({"A", "B"}), 0, "(J.TA001 IN ('B'))"},
      {"tagged range is the list of its bounds", Range("0001", "0009"), 0, "(J.TA001 IN ('0001', '0009'))"},
      {"nested values give their element 0", List({Variant::ArrayOf({"X", "x"}), "Y"}), 0,
       "(J.TA001 IN ('X', 'Y'))"},
      {"neither trimmed nor de-duplicated", List({" a", " a", "b"}), 0, "(J.TA001 IN (' a', ' a', 'b'))"},
      {"quote doubled", List({"a'b"}), 0, "(J.TA001 IN ('a''b'))"},
      {"empty values left out", List({"", Variant(), "c", Variant::Null(), EmptyArray()}), 0,
       "(J.TA001 IN ('c'))"},
      {"single value", Variant("Z"), 0, "(J.TA001 IN ('Z'))"},
      {"all values empty", List({"", Variant(), Variant::Null(), Variant::ArrayOf({Variant::Null()})}), 0, none},
      {"tag only", List({}), 0, none},
      {"unassigned", Variant(), 0, none},
      {"null", Variant::Null(), 0, none},
      {"empty text", Variant(""), 0, none},
  };
  for (const auto& c : cases) {
    std::string cond = "stale", cond2, w1, w2 = "Where A=1";
    BuildListCondition(w1, "J.TA001", c.value, cond);
    BuildListCondition(w2, "J.TA001", c.value, cond2);
    ExpectCondition(c, c.expected, cond, w1, w2);
  }
}

TEST(GetConditionKind, TellsListsFromRanges) {
  // 1 stands for a list, 0 for a range and -1 for anything else.
  EXPECT_EQ(GetConditionKind(List({"a"})), 1);
  EXPECT_EQ(GetConditionKind(Range("a", "b")), 0);
  EXPECT_EQ(GetConditionKind(Variant::ArrayOf({"a", "b"})), -1);
  // The tag is compared as a whole, so a longer text in its place is no tag.
  EXPECT_EQ(GetConditionKind(Variant::ArrayOf({"\x04\x04", "b"})), -1);
  // Plain text is never taken for a tag, because only element 0 of an array is looked at.
  EXPECT_EQ(GetConditionKind(Variant("\x05")), -1);
  EXPECT_EQ(GetConditionKind(Variant()), -1);
  EXPECT_EQ(GetConditionKind(Variant::Null()), -1);
  EXPECT_THROW(GetConditionKind(Variant::ArrayOf({Variant::Null()})), EVariantError);
  EXPECT_THROW(GetConditionKind(EmptyArray()), EVariantError);
}

class GetParamValueTest : public ::testing::Test {
 protected:
  // Has to be declared before params, which copies it into several entries while it is being
  // built.
  const Variant nested = Variant::ArrayOf({"k0", "k1"});
  // The number beside each entry is the index by which the tests below ask for it.
  const Variant params = Variant::ArrayOf({
      Variant(),                                        // 0
      Range("X", "Y"),                                  // 1
      List({"a", "b", "c"}),                            // 2
      Variant::ArrayOf({"p", "q"}),                     // 3
      Variant("v"),                                     // 4
      Variant::Null(),                                  // 5
      List({}),                                         // 6
      List({nested}),                                   // 7
      Variant::ArrayOf({kRangeTag, nested, "Y"}),       // 8
      Variant::ArrayOf({Variant::Null(), "x"}),         // 9
      Variant::ArrayOf({"u", nested}),                  // 10
  });
};

TEST_F(GetParamValueTest, PicksSingleValues) {
  // In a tagged array sub 0 and sub 1 both give the first value, 2 the second, and a larger one
  // the last: sub 7 on the range X, Y gives Y. In an untagged array sub is the plain position, so
  // 1 gives q. part picks inside a nested array and is held within its bounds, so 9 gives k1 and
  // -5 gives k0; a value that is not an array ignores it.
  const struct {
    uint16_t index;
    int sub, part;
    std::string expected;
  } cases[] = {
      {0, 0, -1, ""},  {1, 0, -1, "X"}, {1, 1, -1, "X"}, {1, 2, -1, "Y"},  {1, 7, -1, "Y"},
      {2, 0, -1, "a"}, {2, 2, -1, "b"}, {2, 9, -1, "c"}, {3, 0, -1, "p"},  {3, 1, -1, "q"},
      {4, 0, -1, "v"}, {4, 3, 2, "v"},  {5, 0, -1, ""},  {7, 0, 1, "k1"},  {7, 0, 9, "k1"},
      {7, 0, -5, "k0"}, {10, 1, 0, "k0"}, {2, 0, 3, "a"},
  };
  for (const auto& c : cases) {
    Variant v = GetParamValue(params, c.index, c.sub, c.part);
    // Unassigned and null entries must come back as empty text here, so the type is checked as
    // well as the content.
    EXPECT_TRUE(v.IsString()) << c.index << '/' << c.sub;
    EXPECT_EQ(v.AsString(), c.expected) << c.index << '/' << c.sub << '/' << c.part;
  }
}

TEST_F(GetParamValueTest, ReturnsArraysUnpickedWhenAsked) {
  // part -1 asks for no picking, so the nested array comes back whole.
  EXPECT_EQ(GetParamValue(params, 7, 0, -1)[1].AsString(), "k1");
  EXPECT_EQ(GetParamValue(params, 8, 0, 1)[1].AsString(), "k1");  // a range is never picked into
}

TEST_F(GetParamValueTest, WholeValueModeKeepsTheElement) {
  // sub -1 returns the entry as it is stored: unassigned and null stay distinct here, while sub 0
  // turns both into empty text.
  EXPECT_TRUE(GetParamValue(params, 0, -1, -1).IsEmpty());
  EXPECT_TRUE(GetParamValue(params, 5, -1, -1).IsNull());
  Variant range = GetParamValue(params, 1, -1, -1);
  ASSERT_TRUE(range.IsArray());
  // Indexes 0 to 2 are the tag and the two bounds, so the result can still be recognised as a
  // range.
  EXPECT_EQ(range.HighBound(), 2);
  EXPECT_EQ(GetConditionKind(range), 0);
}

TEST_F(GetParamValueTest, FailsOnWhatDoesNotExist) {
  EXPECT_THROW(GetParamValue(Variant("x"), 0, -1, -1), EVariantError);
  // The entries end at index 10. The index of the entry is not held within bounds as sub and part
  // are.
  EXPECT_THROW(GetParamValue(params, 11, -1, -1), EVariantError);
  EXPECT_THROW(GetParamValue(params, 6, 0, -1), EVariantError);  // list without values
  // Only -1 asks for the whole value; other negative positions fail.
  EXPECT_THROW(GetParamValue(params, 1, -2, -1), EVariantError);
  EXPECT_THROW(GetParamValue(params, 3, 2, -1), EVariantError);  // untagged: plain position
  EXPECT_THROW(GetParamValue(params, 9, 0, -1), EVariantError);  // null tag
  // Element 0 of the entry is itself an array, which cannot be read as a tag.
  EXPECT_THROW(GetParamValue(Variant::ArrayOf({Variant::ArrayOf({nested, "z"})}), 0, 0, -1), EVariantError);
}

}  // namespace
}  // namespace helmsor
