#include "lib/StrUtils.h"

#include <gtest/gtest.h>

#include "platform/components/Component.h"
#include "platform/values/Text.h"
#include "support/FakeEnv.h"

namespace helmsor {
namespace {

// One call of GetField with its result. The field number n counts from 1; zero, negative numbers
// and numbers past the last field give an empty string, so a caller cannot tell a missing field
// from an empty one.
struct FieldCase {
  std::string s, sep;
  int n;
  std::string expected;
};

TEST(GetField, CutsAtTheSeparator) {
  const FieldCase cases[] = {
      {"a,b,c", ",", 1, "a"},
      {"a,b,c", ",", 2, "b"},
      {"a,b,c", ",", 3, "c"},
      {"a,b,c", ",", 4, ""},
      {"a,b,", ",", 2, "b"},
      {"a,b,", ",", 3, ""},
      {"a,b,", ",", 4, ""},
      {",a", ",", 1, ""},
      {"", ",", 1, ""},
      {"a,b", ",", 0, ""},
      {"a,b", ",", -1, ""},
      {"abc", ";", 1, "abc"},
      {"abc", ";", 2, ""},
      {"abc", "", 1, "abc"},
      {"x||#$y", "||#$", 2, "y"},
      {"a\x03" "b", "\x03", 2, "b"},
      {"UPDATE T SET A=1 WHERE B=2", "WHERE", 1, "UPDATE T SET A=1 "},
      {"UPDATE T SET A=1 WHERE B=2", "WHERE", 2, " B=2"},
      {"UPDATE T SET A=1 WHERE B=2", "SET", 1, "UPDATE T "},
      {"a where b", "WHERE", 1, "a where b"},  // case-sensitive
  };
  // The message prints text, separator and field number, since a failing row could not be told
  // from the others by its values alone.
  for (const auto& c : cases)
    EXPECT_EQ(GetField(c.s, c.sep, c.n), c.expected) << '"' << c.s << "\" at \"" << c.sep << "\" #" << c.n;
}

// Empty text has 0 fields, while an empty separator leaves other text as 1 field. Occurrences may
// overlap: "aaa" holds "aa" at positions 0 and 1, so the count is 2 + 1 = 3.
TEST(FieldCount, CountsOccurrencesPlusOne) {
  const struct {
    std::string s, sep;
    int expected;
  } cases[] = {
      {"", ",", 0},         {"", "", 0},          {"abc", ",", 1},     {"abc", "", 1},
      {"a,b,c", ",", 3},    {"a,b,", ",", 3},     {"x||#$y", "||#$", 2}, {"aaa", "aa", 3},
      {"##", "#", 3},       {"a#b#", "#b", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(FieldCount(c.s, c.sep), c.expected) << '"' << c.s << "\" at \"" << c.sep << '"';
}

// Without a separator in the text, or with an empty one, the head takes everything and the rest
// becomes empty. The separator itself is dropped from both parts, and later ones stay in the rest.
TEST(SplitHead, TakesTheTextBeforeTheFirstSeparator) {
  const struct {
    std::string s, sep, head, rest;
  } cases[] = {
      {"a,b,c", ",", "a", "b,c"}, {"abc", ",", "abc", ""}, {"abc", "", "abc", ""},
      {",x", ",", "", "x"},       {"a,", ",", "a", ""},    {"k||#$v||#$w", "||#$", "k", "v||#$w"},
      {"", ",", "", ""},
  };
  for (const auto& c : cases) {
    // The head starts as "old" so that rows expecting an empty head prove that it was overwritten,
    // not just left alone.
    std::string s = c.s, head = "old";
    SplitHead(s, c.sep, head);
    EXPECT_EQ(head, c.head) << c.s;
    EXPECT_EQ(s, c.rest) << c.s;
  }
}

TEST(SplitHead, LoopsOverAList) {
  std::string s = "a,b,c", head;
  std::vector<std::string> heads;
  // The loop ends because the last piece has no separator, which empties s. A list with a trailing
  // separator ends one step early: "a," leaves an empty rest after "a", although its field count
  // is 2.
  while (!s.empty()) {
    SplitHead(s, ",", head);
    heads.push_back(head);
  }
  EXPECT_EQ(heads, (std::vector<std::string>{"a", "b", "c"}));
}

// Both values are evaluated before the choice is made, as for any function arguments. Empty, Null
// and array variants must come through unchanged; the index into the array counts from 0, so [1]
// is "q".
TEST(IIF, ReturnsTheChosenValue) {
  EXPECT_TRUE(IIF(true, Variant(), Variant("x")).IsEmpty());
  EXPECT_EQ(IIF(false, Variant(), Variant("x")).AsString(), "x");
  EXPECT_TRUE(IIF(false, Variant(1), Variant::Null()).IsNull());
  EXPECT_EQ(IIF(true, Variant::ArrayOf({"p", "q"}), Variant())[1].AsString(), "q");
}

// In the first row "'''" becomes "'%S''" after one replacement. The quote just inserted and the
// one left over form a new match at position 3, which gives "'%S'%S'". Trimming strips blanks and
// line ends at both ends of the result, even when nothing was replaced.
TEST(ReplaceAll, ReplacesEveryOccurrence) {
  const struct {
    std::string s, oldText, newText;
    bool trim;
    std::string expected;
  } cases[] = {
      {"'''", "''", "'%S'", false, "'%S'%S'"},
      {"select * from $$ACTTA join $$AJSTA", "$$", "", false, "select * from ACTTA join AJSTA"},
      {"  select * from $$ACTTA \r\n", "$$", "", true, "select * from ACTTA"},
      {"  select * from $$ACTTA \r\n", "$$", "", false, "  select * from ACTTA \r\n"},
      // the search starts again from the front after each replacement
      {"aaab", "ab", "b", false, "b"},
      // same word in another case: nothing replaced
      {"select a", "select", "SELECT", false, "select a"},
      {" select a ", "select", "SELECT", true, "select a"},
      {"abc", "", "x", false, "abc"},
      {"abc", "x", "y", false, "abc"},
      {"a.b.c", ".", "::", false, "a::b::c"},
      // New holding Old: goes on behind the insertion and ends
      {"aba", "a", "aa", false, "aabaa"},
      {"x$y", "$", "$$", false, "x$$y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceAll(c.s, c.oldText, c.newText, c.trim), c.expected)
        << '"' << c.s << "\" \"" << c.oldText << "\" -> \"" << c.newText << '"';
}

// 0x81 0x40 (GBK) and 0xA4 0x40 (BIG5) are characters whose trailing byte is
// '@': a search for '@' must skip it.
TEST(DoubleByteSearch, NeverMatchesOnATrailingByte) {
  // Each page pairs a code page with one character whose second byte equals '@'.
  const struct {
    int codePage;
    std::string ch;
  } pages[] = {{936, "\x81\x40"}, {950, "\xA4\x40"}};
  for (const auto& p : pages) {
    test::FakeEnv env;
    env.SetCodePage(p.codePage);
    test::ScopedEnv scoped(&env);
    // For page 936 the bytes are 81 40 40 62 40 81 40. A plain byte search would see four '@', but
    // only those at positions 2 and 4 are characters, so there are three fields.
    const std::string text = p.ch + "@b@" + p.ch;
    EXPECT_EQ(GetField(text, "@", 1), p.ch) << p.codePage;
    EXPECT_EQ(GetField(text, "@", 3), p.ch) << p.codePage;
    EXPECT_EQ(FieldCount(text, "@"), 3) << p.codePage;
    EXPECT_EQ(ReplaceAll(text, "@", "#", false), p.ch + "#b#" + p.ch) << p.codePage;
    std::string s = text, head;
    SplitHead(s, "@", head);
    EXPECT_EQ(head, p.ch) << p.codePage;
    EXPECT_EQ(s, "b@" + p.ch) << p.codePage;
  }
}

// A component with one published string property "Caption".
class Labelled : public TComponent {
 public:
  std::string caption = "old";
  // The name is compared without regard to case, and other names go on to the base class. The
  // result tells whether the property exists, which lets the callers by name ignore unknown ones.
  bool GetStrProp(const std::string& name, std::string* value) const override {
    if (!SameText(name, "Caption")) return TComponent::GetStrProp(name, value);
    *value = caption;
    return true;
  }
  bool SetStrProp(const std::string& name, const std::string& value) override {
    if (!SameText(name, "Caption")) return TComponent::SetStrProp(name, value);
    caption = value;
    return true;
  }
};

// Three spellings of the name reach the same field, so reading and writing must both ignore case.
TEST(StrPropByName, ReadsAndWritesStringPropertiesByName) {
  Labelled c;
  EXPECT_EQ(GetStrPropByName(&c, "caption"), "old");
  SetStrPropByName(&c, "CAPTION", "new");
  EXPECT_EQ(c.caption, "new");
  EXPECT_EQ(GetStrPropByName(&c, "Caption"), "new");
}

// A missing property reads as an empty string and a write to it is dropped without an exception. A
// null component is accepted in the same way, so the last call passes simply by returning.
TEST(StrPropByName, MissingComponentOrPropertyChangesNothing) {
  Labelled c;
  EXPECT_EQ(GetStrPropByName(&c, "Hint"), "");
  SetStrPropByName(&c, "Hint", "x");
  EXPECT_EQ(GetStrPropByName(&c, ""), "");
  SetStrPropByName(&c, "", "x");
  EXPECT_EQ(c.caption, "old");
  EXPECT_EQ(GetStrPropByName(nullptr, "Caption"), "");
  SetStrPropByName(nullptr, "Caption", "x");
}

}  // namespace
}  // namespace helmsor
