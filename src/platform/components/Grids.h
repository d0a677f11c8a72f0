// Grids and the data navigator: the string grid with its cells, the data
// grid with its columns and their titles, the navigator with its hints.
//
// A data grid's Columns is a collection (so "Columns.Items_0.Title.Caption"
// reaches the first column's title); the grid itself is not.
#pragma once

#include <map>
#include <utility>

#include "platform/components/Controls.h"

namespace helmsor {

// Cells outside ColCount x RowCount read as "" and are not kept.
class TStringGrid : public TWinControl {
  HS_CONTROL(TStringGrid, TWinControl)
  int ColCount() const { return static_cast<int>(Ord("ColCount")); }
  int RowCount() const { return static_cast<int>(Ord("RowCount")); }
  void SetColCount(int n) { SetOrd("ColCount", n); }
  void SetRowCount(int n) { SetOrd("RowCount", n); }
  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& text);

 protected:
  void PropChanged(const TPropInfo& p) override;

 private:
  std::map<std::pair<int, int>, std::string> cells_;
};

class TColumnTitle : public TPersistent {
  HS_PUBLISHED(TColumnTitle)
 public:
  std::string Caption() const { return Str("Caption"); }
  void SetCaption(const std::string& v) { SetStr("Caption", v); }
  TFont& Font() { return font_; }

 private:
  TFont font_;
};

class TColumn : public TCollectionItem {
  HS_PUBLISHED(TColumn)
 public:
  TColumnTitle& Title() { return title_; }
  TFont& Font() { return font_; }
  TStrings& PickList() { return pickList_; }
  std::string FieldName() const { return Str("FieldName"); }
  void SetFieldName(const std::string& v) { SetStr("FieldName", v); }

 private:
  TColumnTitle title_;
  TFont font_;
  TStrings pickList_;
};

class TDBGridColumns : public TCollectionOf<TColumn> {
  HS_PUBLISHED(TDBGridColumns)
};

class TDBGrid : public TWinControl {
  HS_CONTROL(TDBGrid, TWinControl)
  TDBGridColumns& Columns() { return columns_; }
  TFont& TitleFont() { return titleFont_; }

 private:
  TDBGridColumns columns_;
  TFont titleFont_;
};

class TDBNavigator : public TWinControl {
  HS_CONTROL(TDBNavigator, TWinControl)
  TStrings& Hints() { return hints_; }

 private:
  TStrings hints_;
};

}  // namespace helmsor
