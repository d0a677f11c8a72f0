/*
 * Exercises a value type that holds numbers, text, dates, arrays or shared objects and converts
 * between them on request. Conversions either give a result or raise EVariantError with the source
 * and target types in the message. Arrays are copied by value, while objects are shared between
 * copies. Narrow text is in the current environment's code page, so the test of wide text installs
 * its own environment first.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "helmsor/AutoObject.h"
#include "helmsor/Variant.h"
#include "platform/values/DateTime.h"
#include "support/FakeEnv.h"

namespace helmsor {
namespace {

struct TextCase {
  Variant value;
  const char* text;
};

TEST(VariantTest, TextOfEveryKind) {
  // Doubles show at most 15 significant digits: 0.1 + 0.2 prints as 0.3, and the 16 digits of
  // 1234567890123456 are rounded to 1.23456789012346E15. Small values switch to an exponent
  // between 0.0001 and 0.00001. A date at midnight leaves its time out.
  const TextCase cases[] = {
      {Variant(), ""},
      {Variant(42), "42"},
      {Variant::SmallInt(-7), "-7"},
      {Variant::Byte(255), "255"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(1.5), "1.5"},
      {Variant(0.1 + 0.2), "0.3"},
      {Variant(100.0), "100"},
      {Variant(-0.25), "-0.25"},
      {Variant(1e20), "1E20"},
      {Variant(1.5e-7), "1.5E-7"},
      {Variant(0.0001), "0.0001"},
      {Variant(0.00001), "1E-5"},
      {Variant(123456789012345.0), "123456789012345"},
      {Variant(1234567890123456.0), "1.23456789012346E15"},
      {Variant(1.0 / 3.0), "0.333333333333333"},
      {Variant::Single(0.1f), "0.1"},
      {Variant::Currency(12.3400), "12.34"},
      {Variant::Currency(-5), "-5"},
      {Variant::Date(EncodeDateTime({2024, 3, 5, 0, 0, 0, 0})), "2024/03/05"},
      {Variant::Date(EncodeDateTime({2024, 3, 5, 13, 4, 9, 0})), "2024/03/05 13:04:09"},
      {Variant("abc"), "abc"},
      {Variant(u"wide"), "wide"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.value.AsString(), c.text) << VarTypeName(c.value.Type());
}

TEST(VariantTest, NumbersFromText) {
  EXPECT_EQ(Variant(" 12 ").AsInt(), 12);
  EXPECT_EQ(Variant("-3").AsInt(), -3);
  EXPECT_DOUBLE_EQ(Variant("2.5").AsFloat(), 2.5);
  EXPECT_DOUBLE_EQ(Variant("1e3").AsFloat(), 1000);
  EXPECT_EQ(Variant(2.5).AsInt(), 2);  // half to even
  EXPECT_EQ(Variant(3.5).AsInt(), 4);
  // True is -1 as an integer, as in COM's VARIANT_TRUE, so code that compares with 1 would miss
  // it.
  EXPECT_EQ(Variant(true).AsInt(), -1);
  EXPECT_EQ(Variant().AsInt(), 0);
  EXPECT_EQ(Variant::Currency(7.5).AsInt(), 8);
  EXPECT_TRUE(Variant("1").Equals(1));
  EXPECT_TRUE(Variant::SmallInt(1).Equals(1));
  EXPECT_FALSE(Variant(2).Equals(1));
  // Null compares as unequal without raising, although converting Null to an integer does raise.
  EXPECT_FALSE(Variant::Null().Equals(1));
}

TEST(VariantTest, BooleansAndDates) {
  EXPECT_TRUE(Variant("true").AsBool());
  EXPECT_FALSE(Variant("False").AsBool());
  EXPECT_TRUE(Variant(3).AsBool());
  EXPECT_FALSE(Variant().AsBool());
  double dt = EncodeDateTime({2023, 12, 31, 23, 59, 58, 0});
  EXPECT_DOUBLE_EQ(Variant::Date(dt).AsDateTime(), dt);
  // 1e-9 of a day is about 0.09 ms, which leaves room for rounding but not for a wrong second.
  EXPECT_NEAR(Variant("2023-12-31 23:59:58").AsDateTime(), dt, 1e-9);
  // Date text stops at whole seconds; dt has no milliseconds, so nothing is lost on the way.
  EXPECT_NEAR(Variant(Variant::Date(dt).AsString()).AsDateTime(), dt, 1e-9);
}

// The target picks the conversion in the switch below, and the message must name that same target
// type.
struct FailCase {
  Variant value;
  int target;  // 0 text, 1 integer, 2 float, 3 Boolean, 4 date, 5 object
  const char* message;
};

TEST(VariantTest, FailedConversionsRaiseClearMessages) {
  // Hexadecimal and "inf" are refused even though C's strtod reads both, and 1e30 is refused
  // because no integer type here can hold it.
  const FailCase cases[] = {
      {Variant::Null(), 0, "Could not convert variant of type (Null) into type (String)"},
      {Variant("abc"), 1, "Could not convert variant of type (String) into type (Integer)"},
      {Variant(""), 1, "Could not convert variant of type (String) into type (Integer)"},
      {Variant("12abc"), 2, "Could not convert variant of type (String) into type (Double)"},
      {Variant("0x10"), 1, "Could not convert variant of type (String) into type (Integer)"},
      {Variant("inf"), 2, "Could not convert variant of type (String) into type (Double)"},
      {Variant::Null(), 1, "Could not convert variant of type (Null) into type (Integer)"},
      {Variant("maybe"), 3, "Could not convert variant of type (String) into type (Boolean)"},
      {Variant("31/12/2023"), 4, "Could not convert variant of type (String) into type (Date)"},
      {Variant(5), 5, "Could not convert variant of type (Integer) into type (Dispatch)"},
      {Variant::ArrayOf({1}), 0, "Could not convert variant of type (Array) into type (String)"},
      {Variant(1e30), 1, "Could not convert variant of type (Double) into type (Integer)"},
  };
  for (const FailCase& c : cases) {
    try {
      switch (c.target) {
        case 0: c.value.AsString(); break;
        case 1: c.value.AsInt(); break;
        case 2: c.value.AsFloat(); break;
        case 3: c.value.AsBool(); break;
        case 4: c.value.AsDateTime(); break;
        default: c.value.AsObject(); break;
      }
      // Reached only when the conversion returned normally. The failure is not fatal, so the
      // remaining rows still run.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EVariantError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // Comparing with a number converts the text first, so text that is no number raises here and
  // does not simply compare as unequal.
  EXPECT_THROW(Variant("x").Equals(1), EVariantError);
}

TEST(VariantTest, WideAndNarrowGoThroughTheCodePage) {
  test::FakeEnv env;
  env.SetCodePage(936);
  test::ScopedEnv scope(&env);
  Variant wide(std::u16string(u"\u4E2D\u6587"));
  EXPECT_EQ(wide.AsString(), "\xD6\xD0\xCE\xC4");
  EXPECT_EQ(Variant(std::string("\xD6\xD0\xCE\xC4")).AsWide(), u"\u4E2D\u6587");
  EXPECT_EQ(Variant(12).AsWide(), u"12");
}

TEST(VariantTest, ArraysWithOwnBounds) {
  // Each pair is an inclusive low and high bound: {1, 3} gives three elements, at 1, 2 and 3.
  Variant a = Variant::Array({{1, 3}});
  EXPECT_EQ(a.DimCount(), 1);
  EXPECT_EQ(a.LowBound(), 1);
  EXPECT_EQ(a.HighBound(), 3);
  EXPECT_TRUE(a[2].IsEmpty());
  a[3] = Variant("x");
  Variant copy = a;
  copy[3] = Variant("y");
  EXPECT_EQ(a[3].AsString(), "x");  // copies are independent
  // Indexes are checked against the array's own bounds, so 0 is out of range here.
  EXPECT_THROW(a[0], EVariantError);
  EXPECT_THROW(a[4], EVariantError);
  // The argument is the new high bound, and the elements already there keep their index and value.
  a.Redim(5);
  EXPECT_EQ(a.HighBound(), 5);
  EXPECT_EQ(a[3].AsString(), "x");
  EXPECT_THROW(Variant(1)[0], EVariantError);
  EXPECT_THROW(Variant(1).LowBound(), EVariantError);
  // DimCount is the way to ask whether a value is an array: it gives 0 where LowBound and indexing
  // raise.
  EXPECT_EQ(Variant(1).DimCount(), 0);

  // AssignText makes an element, or a whole array, a String whatever it held.
  a[1] = Variant(7);
  a[1].AssignText("seven");
  a[2].AssignText("two");
  a[2].AssignText("again");
  EXPECT_EQ(a[1].Type(), VarType::String);
  EXPECT_EQ(a[1].AsString(), "seven");
  EXPECT_EQ(a[2].AsString(), "again");
  Variant self("abcdef");
  // The view points into the buffer being overwritten, so the assignment has to cope with overlap:
  // "abcdef" from position 2 leaves "cdef".
  self.AssignText(std::string_view(*self.TextPtr()).substr(2));  // a part of its own text
  EXPECT_EQ(self.AsString(), "cdef");
  Variant wide(u"w");
  wide.AssignText("n");
  EXPECT_EQ(wide.Type(), VarType::String);
  Variant flat = Variant::ArrayOf({"x"});
  // The new text is built as a separate string before the array that held "x" is replaced.
  flat.AssignText(flat[0].AsString() + "y");
  EXPECT_EQ(flat.DimCount(), 0);
  EXPECT_EQ(flat.AsString(), "xy");

  Variant nested = Variant::ArrayOf({Variant(1), Variant::ArrayOf({"a", "b"})});
  Variant nestedCopy = nested;
  // Copying reaches inner arrays too; with a shared inner array, this write would show up in the
  // original.
  nestedCopy[1][0] = Variant("z");
  EXPECT_EQ(nested[1][0].AsString(), "a");
}

// SetNull keeps a String's buffer for the next AssignText: nothing of the old
// text may show through the Null, its copies or the next text.
TEST(VariantTest, SetNullGivesANullWhateverItHeldAndTheNextTextIsWhole) {
  const Variant held[] = {Variant("a text longer than the short-string room"), Variant(7), Variant::Null(),
                          Variant::ArrayOf({"x"}), Variant(u"w")};
  for (const Variant& before : held) {
    // Empty, short and long texts make the next assignment both shrink and outgrow what was held
    // before.
    for (const char* next : {"", "ab", "a much longer text than the first one held, past its room"}) {
      Variant v = before;
      v.SetNull();
      EXPECT_TRUE(v.IsNull());
      // A kept buffer must not be reachable: a Null has no text pointer, and neither has its copy.
      EXPECT_EQ(v.TextPtr(), nullptr);
      EXPECT_EQ(v.DimCount(), 0);
      EXPECT_THROW(v.AsString(), EVariantError);
      Variant copy = v;
      EXPECT_TRUE(copy.IsNull());
      EXPECT_EQ(copy.TextPtr(), nullptr);
      v.AssignText(next);
      EXPECT_EQ(v.Type(), VarType::String);
      EXPECT_EQ(v.AsString(), next);
    }
  }
}

TEST(VariantTest, MovedFromVariantIsUnassignedAndCopyable) {
  Variant a = Variant::ArrayOf({"x", "y"});
  Variant b = std::move(a);
  // A move must reset the source itself; leaving the array type behind with its storage gone would
  // break the copy made next.
  EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): the state after a move is defined
  Variant copyOfMoved = a;
  EXPECT_TRUE(copyOfMoved.IsEmpty());
  Variant c;
  c = std::move(b);
  EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(c[1].AsString(), "y");
  // Moving an element of a variant's own array into that variant.
  Variant nested = Variant::ArrayOf({Variant::ArrayOf({"inner"}), Variant(2)});
  // The source lives inside the array this assignment replaces, so its content must be taken out
  // before the old array is released.
  nested = std::move(nested[0]);
  EXPECT_EQ(nested[0].AsString(), "inner");
}

TEST(VariantTest, TwoDimensionalArrays) {
  // Two rows by three columns; the second index starts at 2.
  Variant m = Variant::Array({{0, 1}, {2, 4}});
  EXPECT_EQ(m.DimCount(), 2);
  // Dimensions are numbered from 1, and leaving the number out means the first.
  EXPECT_EQ(m.LowBound(2), 2);
  EXPECT_EQ(m.HighBound(2), 4);
  // Each cell gets a different number, such as 13 at (1, 3) and 4 at (0, 4), so two index pairs
  // that landed on one cell would show.
  for (int i = 0; i <= 1; ++i)
    for (int j = 2; j <= 4; ++j) m.At(i, j) = Variant(i * 10 + j);
  EXPECT_EQ(m.At(1, 3).AsInt(), 13);
  EXPECT_EQ(m.At(0, 4).AsInt(), 4);
  EXPECT_THROW(m.At(2, 2), EVariantError);
  // 1 would be valid as a first index but lies below the second dimension's low bound of 2.
  EXPECT_THROW(m.At(0, 1), EVariantError);
  EXPECT_THROW(m[0], EVariantError);
  EXPECT_THROW(m.HighBound(3), EVariantError);
  // Resizing and the single-index form are for one dimension only, and a third dimension is
  // refused at creation.
  EXPECT_THROW(m.Redim(3), EVariantError);
  EXPECT_THROW(Variant::Array({{0, 0}, {0, 0}, {0, 0}}), EVariantError);
}

// A minimal object to put in a Variant; the test looks at its address and owner count and makes no
// call on it.
class Probe : public AutoObject {
 public:
  Variant Invoke(const std::string& method, std::vector<Variant>&) override { return Variant(method); }
};

TEST(VariantTest, ObjectsAreShared) {
  auto obj = std::make_shared<Probe>();
  Variant v(obj);
  Variant copy = v;
  EXPECT_EQ(v.Type(), VarType::Dispatch);
  EXPECT_EQ(copy.AsObject().get(), obj.get());
  // The three owners are obj, v and copy: copying a Variant adds an owner, not a second object.
  EXPECT_EQ(obj.use_count(), 3);
  // A null object pointer gives an unassigned value, not a Dispatch that holds nothing.
  EXPECT_TRUE(Variant(std::shared_ptr<AutoObject>()).IsEmpty());
}

}  // namespace
}  // namespace helmsor
