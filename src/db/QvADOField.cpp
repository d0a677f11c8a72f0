// TField: one value of the current row, read in the form the caller asks for.
#include "db/QvADO.h"
#include "platform/values/DateTime.h"

namespace helmsor {

// Each conversion takes one view of the cell through Cell() and switches on its kind. Null becomes
// 0 or an empty string instead of an error, numbers convert directly, and text has to be parsed.
// AsInteger and AsFloat send what they don't convert themselves through AsVariant, so those
// conversion rules are Variant's. With no rows, or a column past the last, the name is a shared
// empty string.
const std::string& TField::FieldName() const {
  static const std::string kNone;
  const db::RowSet* rows = q_->Rows();
  return rows && col_ < rows->ColumnCount() ? rows->ColumnName(col_) : kNone;
}

bool TField::IsNull() const { return Cell().kind == db::CellKind::Null; }

Variant TField::AsVariant() const {
  db::CellView c = Cell();
  switch (c.kind) {
    case db::CellKind::Null:
      return Variant::Null();
    case db::CellKind::Integer:
      return Variant(c.i);
    case db::CellKind::Float:
      return Variant(c.f);
    case db::CellKind::Text:
      break;
  }
  // The view points into the row set's storage, so the text is copied to outlive the rows.
  return Variant(std::string(c.text));
}

std::string TField::AsString() const {
  db::CellView c = Cell();
  if (c.kind == db::CellKind::Text) return std::string(c.text);
  switch (c.kind) {
    case db::CellKind::Null:
      return {};
    case db::CellKind::Integer:
      return std::to_string(c.i);
    case db::CellKind::Float:
      return Variant(c.f).AsString();
    case db::CellKind::Text:
      break;
  }
  return std::string(c.text);
}

double TField::AsDateTime() const {
  db::CellView c = Cell();
  switch (c.kind) {
    case db::CellKind::Null:
      return 0;
    case db::CellKind::Integer:
      // A number is taken as the date-time value itself, with no parsing.
      return static_cast<double>(c.i);
    case db::CellKind::Float:
      return c.f;
    case db::CellKind::Text:
      break;
  }
  double dt = 0;
  // The message quotes at most the first 40 bytes, which keeps a long text out of it.
  if (!ParseDateTime(std::string(c.text), &dt))
    throw EDatabaseError(q_->Name() + ": field " + FieldName() + " holds '" + std::string(c.text.substr(0, 40)) +
                         "', which is no date-time");
  return dt;
}

int64_t TField::AsInteger() const {
  db::CellView c = Cell();
  switch (c.kind) {
    case db::CellKind::Null:
      return 0;
    case db::CellKind::Integer:
      return c.i;
    // Float and text cells both end up here.
    default:
      return AsVariant().AsInt();
  }
}

double TField::AsFloat() const {
  db::CellView c = Cell();
  switch (c.kind) {
    case db::CellKind::Null:
      return 0;
    case db::CellKind::Integer:
      return static_cast<double>(c.i);
    case db::CellKind::Float:
      return c.f;
    default:
      return AsVariant().AsFloat();
  }
}

}  // namespace helmsor
