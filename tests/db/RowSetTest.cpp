/*
 * Fills a row set cell by cell and reads it back by row and column index. BeginRow opens a row,
 * the Add calls fill its columns from left to right, and a cell can be read only once its row is
 * complete. Calls out of that order have to throw EDatabaseError. Restart gives the same object
 * new columns and no rows.
 */
#include <gtest/gtest.h>

#include "db/RowSet.h"
#include "helmsor/Exceptions.h"

namespace helmsor::db {
namespace {

TEST(RowSet, HoldsEveryKindOfCell) {
  RowSet rs({"ID", "Name", "Amount", "Note"});
  for (int r = 0; r < 1000; ++r) {
    rs.BeginRow();
    rs.AddInteger(r);
    rs.AddText("name" + std::to_string(r));
    rs.AddFloat(r / 4.0);
    // A null and an empty text stay different kinds: odd row 777 gets the null, even row 778 the
    // empty text.
    if (r % 2) rs.AddNull(); else rs.AddText("");
  }
  ASSERT_EQ(rs.RowCount(), 1000);
  // The lookup ignores case, so "name" finds "Name"; an unknown column gives -1 and no exception.
  EXPECT_EQ(rs.FindColumn("name"), 1);
  EXPECT_EQ(rs.FindColumn("none"), -1);
  CellView c = rs.Cell(777, 1);
  EXPECT_EQ(c.kind, CellKind::Text);
  EXPECT_EQ(c.text, "name777");
  EXPECT_EQ(rs.Cell(777, 0).i, 777);
  EXPECT_DOUBLE_EQ(rs.Cell(777, 2).f, 777 / 4.0);
  EXPECT_EQ(rs.Cell(777, 3).kind, CellKind::Null);
  EXPECT_EQ(rs.Cell(778, 3).kind, CellKind::Text);
  // A row is its data and a small header, not a block per field.
  EXPECT_LT(rs.MemoryBytes(), 1000u * 128u);
}

// Cells far larger than the room the set has: each grows it past doubling.
TEST(RowSet, HoldsTextsLargerThanItsRoom) {
  RowSet rs({"A", "B"});
  const std::string big(100000, 'x'), bigger(300000, 'y');
  rs.BeginRow();
  rs.AddText("a");
  rs.AddText(big);
  rs.BeginRow();
  rs.AddText(bigger);
  rs.AddInteger(7);
  EXPECT_EQ(rs.Cell(0, 0).text, "a");
  EXPECT_EQ(rs.Cell(0, 1).text, big);
  EXPECT_EQ(rs.Cell(1, 0).text, bigger);
  EXPECT_EQ(rs.Cell(1, 1).i, 7);
  // The limit is 2 * 400000 + 4096 = 804096 bytes, so growing may waste about as much as the data
  // takes, not more.
  EXPECT_LT(rs.MemoryBytes(), 2 * (big.size() + bigger.size()) + 4096);
}

TEST(RowSet, RestartedSetHoldsOnlyTheNewResult) {
  RowSet rs({"A", "B"});
  rs.BeginRow();
  rs.AddText("old");
  rs.AddInteger(1);
  rs.Restart(1);
  rs.SetColumnName(0, "C");
  EXPECT_EQ(rs.ColumnCount(), 1);
  EXPECT_EQ(rs.RowCount(), 0);
  EXPECT_EQ(rs.FindColumn("a"), -1);
  EXPECT_EQ(rs.FindColumn("c"), 0);
  rs.BeginRow();
  rs.AddText("new");
  EXPECT_EQ(rs.Cell(0, 0).text, "new");
  EXPECT_THROW(rs.AddText("more"), EDatabaseError);
}

TEST(RowSet, RefusesMisuse) {
  RowSet rs({"A", "B"});
  EXPECT_THROW(rs.AddNull(), EDatabaseError);  // no row begun
  rs.BeginRow();
  rs.AddInteger(1);
  EXPECT_THROW(rs.Cell(0, 1), EDatabaseError);  // row incomplete
  EXPECT_THROW(rs.BeginRow(), EDatabaseError);
  rs.AddInteger(2);
  EXPECT_THROW(rs.AddInteger(3), EDatabaseError);
  EXPECT_THROW(rs.Cell(1, 0), EDatabaseError);
  EXPECT_THROW(rs.Cell(0, 2), EDatabaseError);
  // The refused calls before this left the finished row as it was.
  EXPECT_EQ(rs.Cell(0, 1).i, 2);
}

}  // namespace
}  // namespace helmsor::db
