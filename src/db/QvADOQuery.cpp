// TQvADOQuery: SQL text, parameters, running, and the walk over the rows.
#include <algorithm>

#include "db/NamedErrors.h"
#include "db/QvADO.h"
#include "db/SqlParams.h"
#include "platform/values/Text.h"

namespace helmsor {

// Turns an SQL text or a shared template into a bound statement, runs it and walks the rows it
// returns. Edits of the text go through Changed, which drops everything derived from the old one,
// parameter values included, so parameters are set after the text. Open and ExecSQL both start
// with Bound, which parses, compiles and binds as needed. Rows sit in rows_ while the query is
// open and move to spareRows_ on closing, for reuse.
TQvADOQuery::TQvADOQuery(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

TQvADOQuery::~TQvADOQuery() { SetConnection(nullptr); }

void TQvADOQuery::SetConnection(TQvADOConnection* c) {
  if (c == conn_) return;
  // Close comes first, while conn_ is still the old connection, because CloseRows notifies conn_.
  Close();
  prepared_ = false;
  if (conn_) conn_->NotifyDetached(this);
  // The statement came from the old connection. The parsed parameters depend only on the text and
  // stay.
  compiled_.statement.reset();
  conn_ = c;
  if (conn_) conn_->NotifyAttached(this);
}

void TQvADOQuery::Changed() {
  Close();
  spareRows_.reset();
  prepared_ = false;
  params_.clear();
  compiled_ = {};
  template_.reset();
  values_.clear();
  templateTextDue_ = false;
  text_ = sql_.Text();
  FindFirstWord();
}

void TQvADOQuery::FindFirstWord() {
  firstWordInText_ = false;
  if (!template_) {
    firstWord_ = db::FirstWordOf(text_);
    return;
  }
  // The first piece's word is the text's when something other than blanks
  // follows it in that piece; else it may reach into a value.
  const std::string& head = template_->Pieces().front();
  const std::string_view word = db::FirstWordOf(head);
  // The word is a view into head, so the pointer difference is its offset. In "  UPDATE t SET d =
  // " the offset is 2 and the length 6; the rest starts at index 8, and the 't' there settles the
  // word.
  const auto rest = head.begin() + (word.data() - head.data()) + static_cast<std::ptrdiff_t>(word.size());
  if (std::any_of(rest, head.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; }))
    firstWord_ = word;
  else
    firstWordInText_ = true;
}

// The view is good only until the SQL changes.
std::string_view TQvADOQuery::FirstWord() const {
  if (firstWordInText_) return db::FirstWordOf(SQLText());
  return firstWord_;
}

void TQvADOQuery::SQLClear() {
  sql_.Clear();
  Changed();
}

void TQvADOQuery::SQLAdd(const std::string& line) {
  // Until its text is made, a template is just an empty line in sql_. Without this call the new
  // line would follow that empty one and the statement would be lost when Changed drops the
  // template.
  MakeTemplateText();
  sql_.Add(line);
  Changed();
}

void TQvADOQuery::SetSQLLine(int i, const std::string& line) {
  // A template counts as one line, so only index 0 passes for it.
  if (i < 0 || i >= sql_.Count())
    throw EDatabaseError(Name() + ": SQL line " + std::to_string(i) + " does not exist");
  MakeTemplateText();
  sql_[i] = line;
  Changed();
}

const std::string& TQvADOQuery::SQLText() const {
  MakeTemplateText();
  return text_;
}

void TQvADOQuery::SetSQLText(const std::string& text) {
  sql_.SetText(text);
  Changed();
}

void TQvADOQuery::SetSQLTemplate(std::shared_ptr<const db::SqlTemplate> sqlTemplate,
                                 std::span<const std::string_view> values) {
  if (!sqlTemplate || values.size() != sqlTemplate->ValueCount())
    throw EDatabaseError(Name() + ": the template takes " +
                         std::to_string(sqlTemplate ? sqlTemplate->ValueCount() : 0) + " values, " +
                         std::to_string(values.size()) + " given");
  // Templates are compared by address: an equal one in another object counts as new and takes the
  // full path.
  if (sqlTemplate == template_) {
    // The same statement with new values: only what holds the values changes.
    Close();
    prepared_ = false;
    for (auto& p : params_) p->Clear();
    // With bound values the compiled text holds only '?' and serves again; otherwise the old
    // literals are part of it and it must be compiled anew.
    if (!compiled_.bindsValues) compiled_.statement.reset();
  } else {
    sql_.Clear();
    // MakeTemplateText writes into sql_[0], so that line must exist.
    sql_.Add(std::string());
    Changed();
    // Set after Changed, which resets template_; the first word is then found again from the
    // template's first piece.
    template_ = std::move(sqlTemplate);
    FindFirstWord();
  }
  values_.resize(values.size());
  size_t k = 0;
  for (std::string_view v : values) values_[k++].assign(v);
  templateTextDue_ = true;
}

// The one line of a template's text and the joined text, in the buffers
// they already hold.
void TQvADOQuery::MakeTemplateText() const {
  // The text is built at most once per set of values, and not at all if nobody reads it.
  if (!templateTextDue_) return;
  templateTextDue_ = false;
  std::string& line = sql_[0];
  template_->Text(values_, line);
  text_.assign(line).append("\r\n");
}

void TQvADOQuery::ParseParams() {
  std::vector<std::string> names =
      template_ ? template_->Names() : db::ParseSqlParams(text_).names;
  params_.clear();
  params_.reserve(names.size());
  // Every occurrence gets its own TParam, so the order matches the named '?' positions.
  for (auto& n : names) params_.push_back(std::make_unique<TParam>(std::move(n)));
  compiled_.parsed = true;
}


TParam& TQvADOQuery::ParamChecked(int i) {
  if (i < 0 || i >= ParamCount())
    throw EDatabaseError(Name() + ": parameter index " + std::to_string(i) + " out of range (" +
                         std::to_string(ParamCount()) + " parameters)");
  return *params_[i];
}

TParam& TQvADOQuery::ParamByName(const std::string& name) {
  ParamCount();
  for (auto& p : params_)
    if (SameText(p->Name(), name)) return *p;
  throw EDatabaseError(Name() + ": Parameter '" + name + "' not found");
}

db::BackendStatement* TQvADOQuery::Bound() {
  if (!conn_) throw EDatabaseError(Name() + ": the query has no connection");
  if (!conn_->Connected()) throw EDatabaseError(Name() + ": connection " + conn_->Name() + " is not open");
  Prepare();
  if (!compiled_.parsed) ParseParams();
  return db::Named(Name(), [&] {
    // Kept from run to run until the text, the connection or a literal value compiled into it
    // changes.
    if (!compiled_.statement) {
      // A template's values are parameters only where a bound text means
      // what the literal means; elsewhere they are compiled into the text.
      compiled_.bindsValues = template_ && conn_->Backend().BindsLiteralsAsText();
      // For the pieces "UPDATE t SET d = " and " WHERE id = :id", binding compiles "UPDATE t SET d
      // = ? WHERE id = ?". Otherwise the value stands in the text as a literal and only :id
      // becomes '?'.
      compiled_.statement = conn_->CachedStatement(compiled_.bindsValues ? template_->Positional()
                                                                         : db::ParseSqlParams(SQLText()).positional);
    }
    db::BackendStatement* st = compiled_.statement.get();
    // The parameters' texts and the template's values stay as they are until
    // the statement has run (ExecSQL and Open run it at once): they are bound
    // where they are.
    auto bind = [st](int i, const Variant& v) {
      if (const std::string* text = v.TextPtr())
        st->BindHeldText(i, *text);
      else
        st->Bind(i, v);
    };
    if (!compiled_.bindsValues) {
      // Checked before binding, since a different count would mean the backend and the parser
      // disagree on the positions.
      CheckParamCount(st->ParamCount(), params_.size());
      for (size_t i = 0; i < params_.size(); ++i) bind(static_cast<int>(i), params_[i]->Value());
      return st;
    }
    const std::vector<int>& slots = template_->Slots();
    CheckParamCount(st->ParamCount(), slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
      int slot = slots[i];
      // A negative slot is a template value: -1 is values_[0], -2 is values_[1]. The example above
      // has slots {-1, 0}: position 0 takes values_[0] and position 1 takes params_[0].
      if (slot >= 0)
        bind(static_cast<int>(i), params_[slot]->Value());
      else
        st->BindHeldText(static_cast<int>(i), values_[-1 - slot]);
    }
    return st;
  });
}

void TQvADOQuery::CheckParamCount(int compiled, size_t named) {
  if (compiled != static_cast<int>(named))
    throw EDatabaseError("the statement has " + std::to_string(compiled) + " parameters, the text names " +
                         std::to_string(named));
}

void TQvADOQuery::Open() {
  if (Active()) return;
  db::BackendStatement* st = Bound();
  if (!spareRows_) spareRows_ = std::make_unique<db::RowSet>(std::vector<std::string>{});
  // The column choice serves one opening. The next one passes an empty list, which means every
  // column, and so also clears the choice a reused row set remembers.
  spareRows_->KeepOnly(std::move(keepOnly_));
  keepOnly_.clear();
  // rows_ is set only when the query has returned, so a failure leaves the dataset closed.
  rows_ = db::Named(Name(), [&] { return st->Query(std::move(spareRows_)); });
  row_ = 0;
  eof_ = rows_->RowCount() == 0;
  conn_->NotifyOpened(this);
}

void TQvADOQuery::ExecSQL() {
  db::BackendStatement* st = Bound();
  if (countNotRead_) {
    // -1 stands for a count that is not known.
    rowsAffected_ = -1;
    db::Named(Name(), [&] { st->ExecuteLater(Name()); });
    return;
  }
  rowsAffected_ = db::Named(Name(), [&] { return st->Execute(); });
}

// The rows are kept for the next opening to fill.
void TQvADOQuery::CloseRows() {
  spareRows_ = std::move(rows_);
  if (conn_) conn_->NotifyClosed(this);
}

void TQvADOQuery::RequireActive() const {
  if (!rows_) throw EDatabaseError(Name() + ": Cannot perform this operation on a closed dataset");
}

void TQvADOQuery::First() {
  RequireActive();
  row_ = 0;
  eof_ = rows_->RowCount() == 0;
}

void TQvADOQuery::Next() {
  RequireActive();
  // At the end row_ stays on the last row: with three rows, Next from row 2 only sets eof_.
  if (row_ + 1 < rows_->RowCount())
    ++row_;
  else
    eof_ = true;
}

void TQvADOQuery::SetRecNo(int64_t row) {
  RequireActive();
  if (row < 0 || row >= rows_->RowCount())
    throw EDatabaseError(Name() + ": row " + std::to_string(row) + " does not exist");
  row_ = row;
  // Moving to an existing row ends the end-of-data state, so a walk can go on from there.
  eof_ = false;
}

// A closed query counts as at its end, so a loop over it does nothing, while RecordCount raises.
bool TQvADOQuery::Eof() const { return !rows_ || eof_; }

int64_t TQvADOQuery::RecordCount() const {
  RequireActive();
  return rows_->RowCount();
}

bool TQvADOQuery::IsEmpty() const { return !rows_ || rows_->RowCount() == 0; }

TField TQvADOQuery::FieldByName(const std::string& name) const {
  int col = rows_ ? rows_->FindColumn(name) : -1;
  if (col < 0) throw EDatabaseError(Name() + ": Field '" + name + "' not found");
  // The field gets the query and a column index, not a value.
  return TField(this, col);
}

// Gives null for an unknown column or a closed query, where FieldByName raises.
std::unique_ptr<TField> TQvADOQuery::FindField(const std::string& name) const {
  int col = rows_ ? rows_->FindColumn(name) : -1;
  if (col < 0) return nullptr;
  return std::make_unique<TField>(this, col);
}

int TQvADOQuery::FieldCount() const { return rows_ ? rows_->ColumnCount() : 0; }

}  // namespace helmsor
