// TQvADOQuery: SQL text, parameters, running, and the walk over the rows.
#include "db/NamedErrors.h"
#include "db/QvADO.h"
#include "db/SqlParams.h"
#include "platform/Text.h"

namespace helmsor {

TQvADOQuery::TQvADOQuery(TComponent* owner, std::string name) : TComponent(owner, std::move(name)) {}

TQvADOQuery::~TQvADOQuery() { SetConnection(nullptr); }

void TQvADOQuery::SetConnection(TQvADOConnection* c) {
  if (c == conn_) return;
  Close();
  prepared_ = false;
  if (conn_) conn_->NotifyDetached(this);
  statement_.reset();
  liftedStatement_.reset();
  conn_ = c;
  if (conn_) conn_->NotifyAttached(this);
}

void TQvADOQuery::Changed() {
  Close();
  prepared_ = false;
  parsed_ = false;
  params_.clear();
  positional_.clear();
  textValid_ = false;
  lifted_ = false;
  textRun_ = false;
  statement_.reset();
}

void TQvADOQuery::SQLClear() {
  sql_.Clear();
  Changed();
}

void TQvADOQuery::SQLAdd(const std::string& line) {
  sql_.Add(line);
  Changed();
}

void TQvADOQuery::SetSQLLine(int i, const std::string& line) {
  if (i < 0 || i >= sql_.Count())
    throw EDatabaseError(Name() + ": SQL line " + std::to_string(i) + " does not exist");
  sql_[i] = line;
  Changed();
}

const std::string& TQvADOQuery::SQLText() const {
  if (!textValid_) {
    text_ = sql_.Text();
    textValid_ = true;
  }
  return text_;
}

void TQvADOQuery::SetSQLText(const std::string& text) {
  sql_.SetText(text);
  Changed();
}

void TQvADOQuery::ParseParams() {
  SQLText();  // fills text_
  std::vector<std::string> names;
  lifted_ = textsRun_ > 0 && conn_ && conn_->Connected() && conn_->Backend().BindsLiteralsAsText();
  if (lifted_) {
    if (text_ != liftedFrom_) {
      // A row's fresh time stamp changes only a literal: the lifting and
      // its compiled statement stay, the new value goes in.
      if (!db::RefreshLiftedLiterals(liftedFrom_, text_, liftedSql_)) {
        db::LiftedSql fresh = db::LiftSqlLiterals(text_);
        if (fresh.positional != liftedSql_.positional) liftedStatement_.reset();
        liftedSql_ = std::move(fresh);
      }
      liftedFrom_ = text_;
    }
    names = liftedSql_.names;
    positional_.clear();
  } else {
    db::ParsedSql parsed = db::ParseSqlParams(text_);
    positional_ = std::move(parsed.positional);
    names = std::move(parsed.names);
  }
  params_.clear();
  params_.reserve(names.size());
  for (auto& n : names) params_.push_back(std::make_unique<TParam>(std::move(n)));
  parsed_ = true;
}

void TQvADOQuery::Prepare() { prepared_ = true; }

void TQvADOQuery::UnPrepare() {
  Close();
  prepared_ = false;
}

int TQvADOQuery::ParamCount() {
  if (!parsed_) ParseParams();
  return static_cast<int>(params_.size());
}

TParam& TQvADOQuery::Params(int i) {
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
  if (!parsed_) ParseParams();
  if (lifted_ && !conn_->Backend().BindsLiteralsAsText()) {
    // The connection reaches another engine now: back to the literal text.
    positional_ = db::ParseSqlParams(text_).positional;
    lifted_ = false;
  }
  if (!textRun_) {
    textRun_ = true;
    ++textsRun_;
  }
  return db::Named(Name(), [&] {
    if (!lifted_) {
      db::BackendStatement* st = conn_->CachedStatement(positional_, statement_);
      CheckParamCount(st->ParamCount(), params_.size());
      for (size_t i = 0; i < params_.size(); ++i) st->Bind(static_cast<int>(i), params_[i]->Value());
      return st;
    }
    db::BackendStatement* st = conn_->CachedStatement(liftedSql_.positional, liftedStatement_);
    CheckParamCount(st->ParamCount(), liftedSql_.slots.size());
    for (size_t i = 0; i < liftedSql_.slots.size(); ++i) {
      int slot = liftedSql_.slots[i];
      if (slot >= 0)
        st->Bind(static_cast<int>(i), params_[slot]->Value());
      else
        st->BindText(static_cast<int>(i), liftedSql_.literals[-1 - slot]);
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
  rows_ = db::Named(Name(), [&] { return st->Query(); });
  row_ = 0;
  eof_ = rows_->RowCount() == 0;
  conn_->NotifyOpened(this);
}

void TQvADOQuery::ExecSQL() {
  db::BackendStatement* st = Bound();
  rowsAffected_ = db::Named(Name(), [&] { return st->Execute(); });
}

void TQvADOQuery::Close() {
  if (rows_) {
    rows_.reset();
    if (conn_) conn_->NotifyClosed(this);
  }
  row_ = 0;
  eof_ = true;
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
  if (row_ + 1 < rows_->RowCount())
    ++row_;
  else
    eof_ = true;
}

bool TQvADOQuery::Eof() const { return !rows_ || eof_; }

int64_t TQvADOQuery::RecordCount() const {
  RequireActive();
  return rows_->RowCount();
}

bool TQvADOQuery::IsEmpty() const { return !rows_ || rows_->RowCount() == 0; }

TField TQvADOQuery::FieldByName(const std::string& name) const {
  int col = rows_ ? rows_->FindColumn(name) : -1;
  if (col < 0) throw EDatabaseError(Name() + ": Field '" + name + "' not found");
  return TField(this, col);
}

std::unique_ptr<TField> TQvADOQuery::FindField(const std::string& name) const {
  int col = rows_ ? rows_->FindColumn(name) : -1;
  if (col < 0) return nullptr;
  return std::make_unique<TField>(this, col);
}

int TQvADOQuery::FieldCount() const { return rows_ ? rows_->ColumnCount() : 0; }

}  // namespace helmsor
