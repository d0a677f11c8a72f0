#include <gtest/gtest.h>

#include <ostream>

#include "db/SqlParams.h"

namespace helmsor::db {
namespace {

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

TEST(LiftSqlLiterals, DataStatementsLiftTheirLiteralsInOrderWithTheParameters) {
  struct Case {
    const char* sql;
    const char* positional;
    std::vector<int> slots;
    std::vector<std::string> literals;
  } cases[] = {
      {"UPDATE T SET A='x', B='it''s :Y' WHERE C=:C AND D=''", "UPDATE T SET A=?, B=? WHERE C=? AND D=?",
       {-1, -2, 0, -3}, {"x", "it's :Y", ""}},
      {" select 'a', 'b' from T where N=:N", " select 'a', ? from T where N=?", {-1, 0}, {"b"}},
      {"INSERT INTO T (A,B) VALUES ('a',\n 'b')", "INSERT INTO T (A,B) VALUES (?,\n ?)", {-1, -2}, {"a", "b"}},
      {"SELECT * FROM T WHERE A IN ('a','b') AND B<>'c' AND C='d'||'e'", "SELECT * FROM T WHERE A IN (?,?) AND B<>? AND C=?||?",
       {-1, -2, -3, -4, -5}, {"a", "b", "c", "d", "e"}},
      // Prefixed and typed literals, and literals after a word, stay.
      {"UPDATE T SET A=X'00', B=E'\\n', C=N'c', D=DATE '2024-01-01', E=U&'e'",
       "UPDATE T SET A=X'00', B=E'\\n', C=N'c', D=DATE '2024-01-01', E=U&'e'", {}, {}},
      {"SELECT A FROM T WHERE B LIKE 'a%' OR C BETWEEN 'a' AND 'b'",
       "SELECT A FROM T WHERE B LIKE 'a%' OR C BETWEEN 'a' AND 'b'", {}, {}},
      {"SELECT \"a'b\" FROM T", "SELECT \"a'b\" FROM T", {}, {}},
      {"SELECT 'open", "SELECT 'open", {}, {}},
      {"CREATE TABLE T (A TEXT DEFAULT '')", "CREATE TABLE T (A TEXT DEFAULT '')", {}, {}},
      {"PRAGMA journal_mode='WAL'", "PRAGMA journal_mode='WAL'", {}, {}},
  };
  for (const Case& c : cases) {
    LiftedSql l = LiftSqlLiterals(c.sql);
    EXPECT_EQ(l.positional, c.positional) << c.sql;
    EXPECT_EQ(l.slots, c.slots) << c.sql;
    EXPECT_EQ(l.literals, c.literals) << c.sql;
  }
}

// A changed text takes the quick way only when a fresh lifting would give
// the same statement; then its values are those of the fresh lifting.
TEST(RefreshLiftedLiterals, TakesNewValuesOnlyWhereTheStatementStaysTheSame) {
  struct Case {
    const char* from;
    const char* to;
    bool refreshed;
  } cases[] = {
      {"UPDATE T SET D='20241201120000001', E='a''b' WHERE K=:K", "UPDATE T SET D='20241201120000999', E='a''b' WHERE K=:K",
       true},
      {"UPDATE T SET A='x', B='y', C='z'", "UPDATE T SET A='1', B='y', C='3'", true},
      {"UPDATE T SET A='ab''cd'", "UPDATE T SET A='abc''de'", false},  // a quote moved
      {"UPDATE T SET A='x' WHERE B=1", "UPDATE T SET A='x' WHERE B=2", false},  // outside the literals
      {"UPDATE T SET A='x' WHERE B LIKE 'a%'", "UPDATE T SET A='x' WHERE B LIKE 'b%'", false},  // a literal kept
      {"UPDATE T SET A='x'", "UPDATE T SET A='xy'", false},
  };
  for (const Case& c : cases) {
    LiftedSql l = LiftSqlLiterals(c.from);
    const LiftedSql before = l;
    ASSERT_EQ(RefreshLiftedLiterals(c.from, c.to, l), c.refreshed) << c.to;
    const LiftedSql& expected = c.refreshed ? LiftSqlLiterals(c.to) : before;
    EXPECT_EQ(l.positional, expected.positional) << c.to;
    EXPECT_EQ(l.slots, expected.slots) << c.to;
    EXPECT_EQ(l.literals, expected.literals) << c.to;
  }
}

}  // namespace
}  // namespace helmsor::db
