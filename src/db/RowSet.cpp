// The row arena of a materialised result.
#include "db/RowSet.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "helmsor/Exceptions.h"
#include "platform/values/Text.h"

namespace helmsor::db {

namespace {
using Offset = uint32_t;  // of a cell inside its row's block
}  // namespace

// Builds rows in one byte arena and reads cells back through two levels of offsets: rowStart_
// finds the row's block, and the table at its head finds the cell. filled_ counts the cells of the
// last row and enforces the build order. It starts equal to the column count, as if a row had just
// been completed, so the first BeginRow is accepted.
RowSet::RowSet(std::vector<std::string> columns) : columns_(std::move(columns)), filled_(ColumnCount()) {}

void RowSet::Restart(int cols) {
  columns_.resize(static_cast<size_t>(cols));
  kept_.clear();
  rowStart_.clear();
  used_ = 0;
  filled_ = cols;
}

void RowSet::ColumnsNamed() {
  if (keepOnly_.empty()) return;
  kept_.assign(columns_.size(), false);
  std::vector<std::string> kept;
  for (size_t c = 0; c < columns_.size(); ++c) {
    for (const std::string& name : keepOnly_)
      if (SameText(columns_[c], name)) kept_[c] = true;
    if (kept_[c]) kept.push_back(std::move(columns_[c]));
  }
  columns_ = std::move(kept);
  filled_ = ColumnCount();
}

int RowSet::FindColumn(const std::string& name) const {
  for (int c = 0; c < ColumnCount(); ++c)
    if (SameText(columns_[c], name)) return c;
  return -1;
}

void RowSet::BeginRow() {
  if (filled_ != ColumnCount()) throw EDatabaseError("Row set: a row was begun before the last one was complete");
  rowStart_.push_back(used_);
  try {
    Grow(sizeof(Offset) * columns_.size());
  } catch (...) {
    rowStart_.pop_back();
    throw;
  }
  filled_ = 0;
}

// The arena doubles when it must grow, so adding a cell is a few stores and
// no call. Its room beyond what it holds is neither filled nor touched: a
// large selection's memory is what its rows take. realloc moves a large
// block by remapping its pages: the old and the new block are never held at
// once, as a copy would hold them at the last doubling.
void RowSet::Enlarge(size_t bytes) {
  size_t capacity = std::max({capacity_ * 2, used_ + bytes + 256, size_t{4096}});
  void* grown = std::realloc(arena_.get(), capacity);
  if (grown == nullptr) throw std::bad_alloc();
  (void)arena_.release();
  arena_.reset(static_cast<char*>(grown));
  capacity_ = capacity;
}

void RowSet::MisusedCells() { throw EDatabaseError("Row set: more cells than columns in a row"); }

void RowSet::TooLarge(const char* what) { throw EDatabaseError(std::string("Row set: ") + what + " is larger than 4 GB"); }

CellView RowSet::CellChecked(int64_t row, int col) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= ColumnCount())
    throw EDatabaseError("Row set: cell (" + std::to_string(row) + ", " + std::to_string(col) + ") is out of range");
  if (row == RowCount() - 1 && col >= filled_) throw EDatabaseError("Row set: the last row is incomplete");
  return Decode(row, col);
}

size_t RowSet::MemoryBytes() const {
  size_t names = 0;
  for (const auto& c : columns_) names += sizeof c + c.capacity();
  return sizeof *this + names + rowStart_.capacity() * sizeof(uint64_t) + capacity_;
}

}  // namespace helmsor::db
