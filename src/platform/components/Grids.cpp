/*
 * Publishes the property tables of the grids and the navigator, and keeps the texts of the string
 * grid's cells. A table entry gives a property its name, type and default, and accessors such as
 * ColCount() look it up by that name at run time. The cells sit in a map outside the property
 * store, so the map has to be kept in step with the two sizes: SetCells drops positions outside
 * them, and PropChanged erases the cells that a smaller size cuts off.
 */
#include "platform/components/Grids.h"

#include "platform/values/Text.h"

namespace helmsor {

namespace {
// The position of a name is its bit in the set's value, so reordering the names would change what
// stored numbers mean. The default 0x1F in the table below is bits 0 to 4, goFixedVertLine to
// goRangeSelect.
const TTypeInfo& TypeGridOptions() {
  static const TTypeInfo t{"TGridOptions", TTypeKind::Set,
                           {"goFixedVertLine", "goFixedHorzLine", "goVertLine", "goHorzLine", "goRangeSelect",
                            "goDrawFocusSelected", "goRowSizing", "goColSizing", "goRowMoving", "goColMoving",
                            "goEditing", "goTabs", "goRowSelect", "goAlwaysShowEditor", "goThumbTracking"}};
  return t;
}
const TTypeInfo& TypeDBGridOptions() {
  static const TTypeInfo t{"TDBGridOptions", TTypeKind::Set,
                           {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize",
                            "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection",
                            "dgConfirmDelete", "dgCancelOnExit", "dgMultiSelect"}};
  return t;
}
// Ten names take bits 0 to 9, so the navigator's default of 0x3FF shows every button.
const TTypeInfo& TypeButtonSet() {
  static const TTypeInfo t{"TButtonSet", TTypeKind::Set,
                           {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
                            "nbCancel", "nbRefresh"}};
  return t;
}
HS_CLASS_TYPE(TypeColumnTitle, "TColumnTitle")
HS_CLASS_TYPE(TypeDBGridColumns, "TDBGridColumns")
}  // namespace

HS_CLASS_TABLE(TStringGrid, TWinControl, OrdProp("ColCount", TypeInteger(), 5), OrdProp("RowCount", TypeInteger(), 5),
               OrdProp("FixedCols", TypeInteger(), 1), OrdProp("FixedRows", TypeInteger(), 1),
               OrdProp("DefaultColWidth", TypeInteger(), 64), OrdProp("DefaultRowHeight", TypeInteger(), 24),
               OrdProp("Options", TypeGridOptions(), 0x1F), props::Font(), props::ParentFont(), props::Color(clWindow))
HS_CLASS_TABLE(TColumnTitle, TPersistent, StrProp("Caption"), ObjectProp<&TColumnTitle::font_>("Font", TypeFont()),
               OrdProp("Alignment", props::Alignment()), OrdProp("Color", TypeColor(), clBtnFace))
HS_CLASS_TABLE(TColumn, TCollectionItem, StrProp("FieldName"), ObjectProp<&TColumn::title_>("Title", TypeColumnTitle()),
               ObjectProp<&TColumn::font_>("Font", TypeFont()),
               ObjectProp<&TColumn::pickList_>("PickList", TypeStrings()), OrdProp("Width", TypeInteger(), 64),
               OrdProp("Alignment", props::Alignment()), OrdProp("Color", TypeColor(), clWindow), BoolProp("ReadOnly"),
               BoolProp("Visible", true))
HS_CLASS_TABLE(TDBGridColumns, TCollection)
HS_CLASS_TABLE(TDBGrid, TWinControl, ObjectProp<&TDBGrid::columns_>("Columns", TypeDBGridColumns()),
               ObjectProp<&TDBGrid::titleFont_>("TitleFont", TypeFont()), props::Font(), props::ParentFont(), props::Color(clWindow),
               props::ImeName(), OrdProp("Options", TypeDBGridOptions(), 0xDFE), BoolProp("ReadOnly"))
HS_CLASS_TABLE(TDBNavigator, TWinControl, ObjectProp<&TDBNavigator::hints_>("Hints", TypeStrings()),
               OrdProp("VisibleButtons", TypeButtonSet(), 0x3FF), BoolProp("Flat"), BoolProp("ConfirmDelete", true))

std::string TStringGrid::Cells(int col, int row) const {
  // Positions that were never written, negative ones included, are simply not in the map and read
  // as empty.
  auto it = cells_.find({col, row});
  return it == cells_.end() ? std::string() : it->second;
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
  // The sizes must be set before the cells are filled: at the default 5 x 5 a write to column 5 is
  // dropped without an error.
  if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return;
  cells_[{col, row}] = text;
}

void TStringGrid::PropChanged(const TPropInfo& p) {
  // The store already holds the new value when this hook runs, so ColCount() and RowCount() give
  // the new sizes. Going from 5 columns to 3 erases columns 3 and 4, and growing back to 5 does
  // not bring their texts back.
  if (!SameText(p.name, "ColCount") && !SameText(p.name, "RowCount")) return;
  std::erase_if(cells_, [&](const auto& c) { return c.first.first >= ColCount() || c.first.second >= RowCount(); });
}

}  // namespace helmsor
