// RowSet: the materialised result of a query (a static client-side cursor).
//
// Rows are appended once and then read; each row is one contiguous block in
// a shared arena (no allocation per field), so a selection of many thousand
// journal headers costs little more than its data. A row's block starts with
// the offsets of its cells; each cell is a kind byte and its payload (eight
// bytes for numbers, a length and the bytes for text). Text views stay valid
// until the next row is added.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace helmsor::db {

enum class CellKind : uint8_t { Null, Integer, Float, Text };

struct CellView {
  CellKind kind = CellKind::Null;
  int64_t i = 0;
  double f = 0;
  std::string_view text;
};

class RowSet {
 public:
  explicit RowSet(std::vector<std::string> columns);
  // Empties the set for a result of cols columns, keeping its storage; the
  // names are then set with SetColumnName.
  void Restart(int cols);
  // A result read again names its columns alike: a name already in place is kept.
  void SetColumnName(int col, std::string_view name) {
    if (columns_[col] != name) columns_[col].assign(name);
  }
  // Keeps only the named columns (ignoring case) of the results filled from
  // now on; empty: every column. Restart does not forget it.
  void KeepOnly(std::vector<std::string> names) { keepOnly_ = std::move(names); }
  // Called once the result's names are set: drops the columns not kept.
  // Keeps(c) then says whether the result's column c has a place here; the
  // cells are added for the kept columns only.
  void ColumnsNamed();
  bool Keeps(int resultCol) const { return kept_.empty() || kept_[static_cast<size_t>(resultCol)]; }

  int ColumnCount() const { return static_cast<int>(columns_.size()); }
  const std::string& ColumnName(int col) const { return columns_[col]; }
  // Index of a column by name ignoring case, or -1.
  int FindColumn(const std::string& name) const;
  int64_t RowCount() const { return static_cast<int64_t>(rowStart_.size()); }
  // Raises EDatabaseError for a cell out of range or not yet added.
  CellView Cell(int64_t row, int col) const {
    const int64_t rows = RowCount();
    if (row >= 0 && row < rows && col >= 0 && col < ColumnCount() && (row != rows - 1 || col < filled_))
      return Decode(row, col);
    return CellChecked(row, col);
  }

  // Building: one BeginRow, exactly ColumnCount() Add* calls, in column order
  // (a misuse raises EDatabaseError).
  void BeginRow();
  // Inline: a backend adds every cell of a result through them.
  void AddNull() { BeginCell(CellKind::Null, 0); }
  void AddInteger(int64_t v) { std::memcpy(BeginCell(CellKind::Integer, sizeof v), &v, sizeof v); }
  void AddFloat(double v) { std::memcpy(BeginCell(CellKind::Float, sizeof v), &v, sizeof v); }
  void AddText(std::string_view v) {
    if (v.size() > UINT32_MAX) TooLarge("a text");
    uint32_t n = static_cast<uint32_t>(v.size());
    char* payload = BeginCell(CellKind::Text, sizeof n + v.size());
    std::memcpy(payload, &n, sizeof n);
    if (n) std::memcpy(payload + sizeof n, v.data(), v.size());
  }

  size_t MemoryBytes() const;

 private:
  std::vector<std::string> columns_;
  std::vector<uint64_t> rowStart_;  // offset of each row's block in arena_
  // Appends a cell of kind with room for payload bytes; returns that room.
  char* BeginCell(CellKind kind, size_t payload) {
    if (rowStart_.empty() || filled_ >= ColumnCount()) MisusedCells();
    const uint64_t start = rowStart_.back();
    const uint64_t rel = used_ - start;
    if (rel + 1 + payload > UINT32_MAX) TooLarge("a row");
    const uint32_t off = static_cast<uint32_t>(rel);
    // The cell grows the arena once: kind byte and payload together.
    char* cell = Grow(1 + payload);
    std::memcpy(arena_.get() + start + sizeof off * static_cast<size_t>(filled_), &off, sizeof off);
    *cell = static_cast<char>(kind);
    ++filled_;
    return cell + 1;
  }
  [[noreturn]] static void MisusedCells();
  [[noreturn]] static void TooLarge(const char* what);

  CellView CellChecked(int64_t row, int col) const;
  // A cell known to be there; a row's block starts with its cells' offsets.
  CellView Decode(int64_t row, int col) const {
    const char* block = arena_.get() + rowStart_[row];
    uint32_t off;
    std::memcpy(&off, block + sizeof off * static_cast<size_t>(col), sizeof off);
    const char* p = block + off;
    CellView v;
    v.kind = static_cast<CellKind>(*p++);
    switch (v.kind) {
      case CellKind::Null:
        break;
      case CellKind::Integer:
        std::memcpy(&v.i, p, sizeof v.i);
        break;
      case CellKind::Float:
        std::memcpy(&v.f, p, sizeof v.f);
        break;
      case CellKind::Text: {
        uint32_t n;
        std::memcpy(&n, p, sizeof n);
        v.text = std::string_view(p + sizeof n, n);
        break;
      }
    }
    return v;
  }
  // Takes bytes more of the arena; the pointer is valid until the next call.
  char* Grow(size_t bytes) {
    if (bytes > capacity_ - used_) Enlarge(bytes);
    char* at = arena_.get() + used_;
    used_ += bytes;
    return at;
  }
  void Enlarge(size_t bytes);  // makes room for bytes more

  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> arena_;  // its first used_ bytes hold the rows
  size_t capacity_ = 0;
  size_t used_ = 0;
  std::vector<std::string> keepOnly_;
  std::vector<bool> kept_;  // per column of the result; empty: all kept
  int filled_ = 0;  // cells of the last row added so far
};

}  // namespace helmsor::db
