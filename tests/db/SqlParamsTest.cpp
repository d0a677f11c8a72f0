/*
 * Checks how named parameters become the question marks that a database driver binds. Parsing
 * yields the positional text and the names in the order of their marks. A template does the same
 * for text cut into pieces, with a value bound at each cut. Its slots say what belongs to each
 * mark: a parameter or a value.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "db/SqlParams.h"

namespace helmsor::db {
namespace {

// The names hold one entry per question mark, so :V used twice is listed twice.
struct ParamCase {
  const char* sql;
  const char* positional;
  std::vector<std::string> names;
};
// Test names show the case, not its bytes.
inline void PrintTo(const ParamCase& p, std::ostream* os) { *os << p.sql; }

class SqlParamsTraps : public ::testing::TestWithParam<ParamCase> {};

TEST_P(SqlParamsTraps, FindsOnlyRealParameters) {
  ParsedSql p = ParseSqlParams(GetParam().sql);
  EXPECT_EQ(p.positional, GetParam().positional);
  EXPECT_EQ(p.names, GetParam().names);
}

// A colon starts a parameter only outside literals, quoted or bracketed names and comments, and
// only with a name right after it. A doubled colon is a cast, and a literal left open runs to the
// end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParamsTraps,
    ::testing::Values(
        ParamCase{"SELECT * FROM T WHERE A=:A AND B = :b_2", "SELECT * FROM T WHERE A=? AND B = ?", {"A", "b_2"}},
        ParamCase{"SELECT ':X' FROM T WHERE A=:A", "SELECT ':X' FROM T WHERE A=?", {"A"}},
        ParamCase{"SELECT 'it''s :X' , :Y", "SELECT 'it''s :X' , ?", {"Y"}},
        ParamCase{"SELECT A::int, :B::text", "SELECT A::int, ?::text", {"B"}},
        ParamCase{"SELECT 1 -- :X here\nFROM T WHERE A=:A", "SELECT 1 -- :X here\nFROM T WHERE A=?", {"A"}},
        ParamCase{"SELECT /* :X\n:Y */ :Z", "SELECT /* :X\n:Y */ ?", {"Z"}},
        ParamCase{"SELECT \"a:B\", [c:D] FROM T WHERE E=:E", "SELECT \"a:B\", [c:D] FROM T WHERE E=?", {"E"}},
        ParamCase{"UPDATE T SET A=:V WHERE B=:V", "UPDATE T SET A=? WHERE B=?", {"V", "V"}},
        ParamCase{"SELECT a : b, ':", "SELECT a : b, ':", {}},
        ParamCase{"SELECT 'open :X", "SELECT 'open :X", {}},
        ParamCase{"INSERT INTO $$AJSTA (A) VALUES (:A)", "INSERT INTO $$AJSTA (A) VALUES (?)", {"A"}}));

// The values sit between the pieces; a piece's own parameters keep their
// order around them, and literals and comments inside a piece stay as they are.
TEST(SqlTemplate, ValuesBetweenThePiecesAreBoundInTextOrder) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> values;
    const char* text;
    const char* positional;
    // Zero and above index the names; a negative slot s stands for value -1 - s. So {-1, 0, 1}
    // binds value 0, then K, then L.
    std::vector<int> slots;
    std::vector<std::string> names;
  } cases[] = {
      {{"UPDATE T SET C='x:Y', D=", ", F=F+1 WHERE K=:K AND L=:L"}, {"20241201120000001"},
       "UPDATE T SET C='x:Y', D='20241201120000001', F=F+1 WHERE K=:K AND L=:L",
       "UPDATE T SET C='x:Y', D=?, F=F+1 WHERE K=? AND L=?", {-1, 0, 1}, {"K", "L"}},
      {{"INSERT INTO T (A,B) VALUES (:A,", ",1)"}, {"it's"}, "INSERT INTO T (A,B) VALUES (:A,'it''s',1)",
       "INSERT INTO T (A,B) VALUES (?,?,1)", {0, -1}, {"A"}},
      {{"SELECT ", " -- :X\n, ", " FROM T"}, {"a", "b"}, "SELECT 'a' -- :X\n, 'b' FROM T",
       "SELECT ? -- :X\n, ? FROM T", {-1, -2}, {}},
      {{"SELECT 1"}, {}, "SELECT 1", "SELECT 1", {}, {}},
  };
  for (const Case& c : cases) {
    SqlTemplate t(c.pieces);
    ASSERT_EQ(t.ValueCount(), c.values.size());
    // Text must replace what the string holds, not append to it.
    std::string text = "old";
    t.Text(c.values, text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(t.Positional(), c.positional) << c.text;
    EXPECT_EQ(t.Slots(), c.slots) << c.text;
    EXPECT_EQ(t.Names(), c.names) << c.text;
  }
}

}  // namespace
}  // namespace helmsor::db
