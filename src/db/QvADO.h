// TQvADOConnection and TQvADOQuery: the database components every part of the
// system uses, over a backend chosen by the connection string's Provider.
//
// A query holds its SQL text as lines; ":name" marks a parameter. Preparing
// parses the parameters and takes a compiled statement from the connection's
// cache, so a text prepared again (as every row of a run does) is only bound
// and stepped. A statement whose values change from row to row is given as
// a template with those values marked (SetSQLTemplate). Opening materialises the whole row set. One transaction at a
// time per connection; every query of the connection takes part in it.
//
// Preparing only marks the query prepared; the parameters are parsed when
// they are first asked for or the query runs (a text set and then given its
// table prefix is parsed once), and the statement is compiled when the query
// first runs and kept while the text stands.
// A name used twice in a text gives two parameters of that name; ParamByName
// sets the first only, so such a text is bound by position.
//
// Ownership: queries are components of their owner (the data module); the
// connection does not own its queries, it only knows them (a query whose
// connection dies is left without one) and which are open. Every failure
// raises EDatabaseError or EDBEngineError with the component's name in front;
// a failed Commit or Rollback leaves no transaction open.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/Backend.h"
#include "db/RowSet.h"
#include "db/SqlParams.h"
#include "helmsor/Variant.h"
#include "platform/components/Component.h"
#include "platform/values/StringList.h"

namespace helmsor {

class TQvADOQuery;

class TQvADOConnection : public TComponent {
 public:
  explicit TQvADOConnection(TComponent* owner = nullptr, std::string name = {});
  ~TQvADOConnection() override;

  void SetConnectionString(const std::u16string& cs);
  void SetConnectionString(const std::string& cs);  // 8-bit convenience
  std::u16string ConnectionString() const;

  // Connect raises EDBEngineError/EDatabaseError naming the database, never
  // the password; setting the text closes an open connection. Close first
  // closes every open query, ends an open transaction with a rollback and
  // finalizes the cached statements.
  void Open();
  void Close();
  bool Connected() const { return backend_ != nullptr; }
  // The engine can no longer be reached over the open connection (see
  // db::BackendConnection::Lost); false while not connected.
  bool Lost() const { return backend_ != nullptr && backend_->Lost(); }
  // Connects anew with the same connection string in place of the open
  // connection, which is dropped (its transaction, if any, is the server's
  // to end): the open queries keep their rows and their place, the company
  // databases are attached again, statements compile afresh. Raises as Open
  // does, and then leaves the connection closed.
  void Reconnect();

  // The queries currently open on this connection.
  int DataSetCount() const { return static_cast<int>(openSets_.size()); }
  TQvADOQuery* DataSets(int i) const { return openSets_[i]; }

  void StartTransaction();  // raises EDatabaseError when one is already open
  void Commit();
  void Rollback();
  bool InTransaction() const { return inTransaction_; }
  // Runs a statement without parameters or rows inside the open transaction
  // (a savepoint), compiled once through the statement cache; raises
  // EDBEngineError as a query does.
  void ExecDirect(const std::string& sql);
  // ExecDirect of a statement whose outcome waits for the next statement or
  // the commit where the backend can send them together (BackendStatement::
  // ExecuteLater); its failure is raised there.
  void ExecLater(const std::string& sql);
  // Sends what ExecLater and the queries' held ExecSQL left, raising a
  // failure of theirs now.
  void SendHeld();

  // Makes the company database name reachable as name.TABLE; a name that is
  // not letters, digits and underscores raises EDatabaseError, and so does a
  // call while not connected or inside a transaction. Calling it again for
  // an attached name does nothing; closing the connection forgets them.
  void AttachCompanyDatabase(const std::string& name);

  // The one cache of compiled statements, by positional SQL text, the least
  // recently used dropped first: a text given to a query again (a statement
  // set for every row) finds the statement it compiled to. A query holds the
  // statement of its current text itself, so dropping it here only ends the
  // sharing; closing the connection takes it from every query as well.
  static constexpr size_t kStatementCacheSize = 128;
  int CachedStatementCount() const { return static_cast<int>(statements_.size()); }

  // Used by TQvADOQuery.
  std::shared_ptr<db::BackendStatement> CachedStatement(const std::string& positionalSql);
  db::BackendConnection& Backend();
  void NotifyOpened(TQvADOQuery* q);
  void NotifyClosed(TQvADOQuery* q);
  void NotifyAttached(TQvADOQuery* q);
  void NotifyDetached(TQvADOQuery* q);

 private:
  void RequireConnected(const char* what) const;

  std::string connectionString_;  // 8-bit (UTF-8) form of the wide string
  std::unique_ptr<db::BackendConnection> backend_;
  struct CachedEntry {
    std::shared_ptr<db::BackendStatement> statement;
    uint64_t lastUse = 0;
  };
  std::map<std::string, CachedEntry> statements_;
  uint64_t useTick_ = 0;
  // The statements ExecDirect and ExecLater ran last: a group's savepoint
  // texts run for every unit, and finding them here is a comparison or two.
  // Emptied with the cache.
  struct DirectEntry {
    std::string sql;
    std::shared_ptr<db::BackendStatement> statement;
  };
  std::array<DirectEntry, 4> direct_;
  size_t directNext_ = 0;
  void ForgetStatements();
  // A statement of the text through the few last run, else the cache.
  db::BackendStatement* DirectStatement(const std::string& sql);
  std::vector<TQvADOQuery*> clients_;  // every query attached to this connection
  std::vector<std::string> attached_;
  std::vector<TQvADOQuery*> openSets_;
  bool inTransaction_ = false;
};

// One parameter of a query.
class TParam {
 public:
  explicit TParam(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  // An integer beyond 32 bits is kept as a float, as the variant has no
  // wider integer kind.
  void SetAsInteger(int64_t v);
  void SetAsFloat(double v);
  void SetAsDateTime(double v);
  void SetAsString(const std::string& v) { value_.AssignText(v); }
  void Clear();  // back to Null, bound as SQL NULL
  const Variant& Value() const { return value_; }

 private:
  std::string name_;
  Variant value_ = Variant::Null();
};

// One field of the current row.
class TField {
 public:
  TField(const TQvADOQuery* q, int col) : q_(q), col_(col) {}
  const std::string& FieldName() const;
  bool IsNull() const;
  std::string AsString() const;  // null gives ""; numbers as the ERP writes them
  // The field as AsString gives it, without a copy for a text: a view into
  // the row set (valid while the query holds its rows) or, for any other
  // kind, into buffer.
  std::string_view Text(std::string& buffer) const;
  // Numbers are ERP date-times, texts "YYYY-MM-DD HH:MM:SS.SSS"; null gives 0;
  // raises EDatabaseError when not a date-time.
  double AsDateTime() const;
  int64_t AsInteger() const;  // null gives 0
  double AsFloat() const;     // null gives 0
  Variant AsVariant() const;

 private:
  // Inline below TQvADOQuery: a job reads its row's fields for every row.
  db::CellView Cell() const;
  const TQvADOQuery* q_;
  int col_;
};

class TQvADOQuery : public TComponent {
 public:
  explicit TQvADOQuery(TComponent* owner = nullptr, std::string name = {});
  ~TQvADOQuery() override;

  void SetConnection(TQvADOConnection* c);
  TQvADOConnection* Connection() const { return conn_; }

  // SQL text. Any change closes and unprepares the query.
  const TStringList& SQL() const {
    MakeTemplateText();
    return sql_;
  }
  void SQLClear();
  void SQLAdd(const std::string& line);
  void SetSQLLine(int i, const std::string& line);
  // The lines joined by CR LF, as the VCL's Text; valid until the text changes.
  const std::string& SQLText() const;
  // The text's first word (db::FirstWordOf), kept with the text: whether the
  // statement is a SELECT is asked for every run. Valid until the text changes.
  std::string_view FirstWord() const;
  void SetSQLText(const std::string& text);
  // A text in fixed pieces with values between them that change from run to
  // run (see db::SqlTemplate), as one line. Set again with the same template
  // only the values change: the parameters are cleared as with any new text,
  // and the compiled statement stays where the backend binds the values.
  // SQL() and SQLText() give the text with the values in place (made when
  // first asked for: a statement bound and run needs no text); any other
  // change of the text ends the template.
  void SetSQLTemplate(std::shared_ptr<const db::SqlTemplate> sqlTemplate, std::span<const std::string_view> values);
  void SetSQLTemplate(std::shared_ptr<const db::SqlTemplate> sqlTemplate,
                      std::initializer_list<std::string_view> values) {
    SetSQLTemplate(std::move(sqlTemplate), std::span<const std::string_view>(values.begin(), values.size()));
  }
  const std::shared_ptr<const db::SqlTemplate>& SQLTemplate() const { return template_; }
  const std::vector<std::string>& TemplateValues() const { return values_; }

  void Prepare() { prepared_ = true; }
  void UnPrepare() {
    Close();
    prepared_ = false;
  }
  bool Prepared() const { return prepared_; }

  // Parameters are known after the text is set (prepared on demand).
  int ParamCount() {
    if (!compiled_.parsed) ParseParams();
    return static_cast<int>(params_.size());
  }
  TParam& Params(int i) {
    if (compiled_.parsed && i >= 0 && static_cast<size_t>(i) < params_.size()) return *params_[static_cast<size_t>(i)];
    return ParamChecked(i);
  }
  TParam& ParamByName(const std::string& name);  // raises EDatabaseError naming it

  // Open raises EDBEngineError; opening an open query does nothing. Open and
  // ExecSQL without an open connection raise EDatabaseError naming the query.
  void Open();
  // The next Open keeps only these columns of its result (names ignoring
  // case; the others are neither read nor held); later openings keep all.
  void KeepOnlyColumns(std::vector<std::string> names) { keepOnly_ = std::move(names); }
  void Close() {
    if (rows_) CloseRows();
    row_ = 0;
    eof_ = true;
  }
  bool Active() const { return rows_ != nullptr; }
  // The walk: Next at the last row sets Eof and stays on that row. First,
  // Next and RecordCount on a closed query raise; Eof and IsEmpty are true.
  void First();
  void Next();
  bool Eof() const;
  // Goes to row number row (from 0, below RecordCount) of an open query.
  void SetRecNo(int64_t row);
  int64_t RecordCount() const;
  bool IsEmpty() const;

  TField FieldByName(const std::string& name) const;  // raises EDatabaseError naming it
  std::unique_ptr<TField> FindField(const std::string& name) const;
  int FieldCount() const;

  void ExecSQL();  // raises EDBEngineError
  int64_t RowsAffected() const { return rowsAffected_; }
  // Marks a statement whose row count the caller never reads: inside a
  // transaction ExecSQL may leave it to go with the connection's next
  // statement or the commit (BackendStatement::ExecuteLater); a failure is
  // then raised there, naming this statement. RowsAffected stays -1.
  void SetCountNotRead(bool notRead) { countNotRead_ = notRead; }

  // Used by TField.
  const db::RowSet* Rows() const { return rows_.get(); }
  int64_t RecNo() const { return row_; }
  // Used by the connection when it closes.
  void ForgetStatement() { compiled_.statement.reset(); }

 private:
  void Changed();
  void MakeTemplateText() const;
  void FindFirstWord();
  void ParseParams();
  TParam& ParamChecked(int i);
  void RequireActive() const;
  void CloseRows();
  db::BackendStatement* Bound();
  static void CheckParamCount(int compiled, size_t named);

  TQvADOConnection* conn_ = nullptr;
  // The lines, and the lines joined, made with every change of the text; a
  // template's when first asked for after its values changed.
  mutable TStringList sql_;
  mutable std::string text_;
  mutable bool templateTextDue_ = false;
  // A view into text_, or into the template's first piece when the word lies
  // within it (as in every audited statement); firstWordInText_: the word
  // reaches into a template's values, so it is read from the text each time.
  std::string_view firstWord_;
  bool firstWordInText_ = false;
  std::shared_ptr<const db::SqlTemplate> template_;  // when the text is one
  std::vector<std::string> values_;                  // the template's values
  bool prepared_ = false;
  std::vector<std::unique_ptr<TParam>> params_;
  // What the current text compiles to, made when first needed and dropped
  // with every change of the text and when the connection closes. New values
  // of the same template keep it where they are bound, not compiled in.
  struct Compiled {
    bool parsed = false;       // params_ belong to the current text
    bool bindsValues = false;  // the template's values are parameters of it
    std::shared_ptr<db::BackendStatement> statement;
  } compiled_;
  std::unique_ptr<db::RowSet> rows_;
  // The last closed row set, whose storage the next opening fills: a query
  // opened for every row allocates nothing new. Its size is the largest
  // result the query has read; set a new text to let it go.
  std::unique_ptr<db::RowSet> spareRows_;
  std::vector<std::string> keepOnly_;  // for the next Open
  int64_t row_ = 0;
  bool eof_ = true;
  int64_t rowsAffected_ = 0;
  bool countNotRead_ = false;
};

inline db::CellView TField::Cell() const {
  const db::RowSet* rows = q_->Rows();
  if (!rows || rows->RowCount() == 0) return {};
  return rows->Cell(q_->RecNo(), col_);
}

inline std::string_view TField::Text(std::string& buffer) const {
  db::CellView c = Cell();
  if (c.kind == db::CellKind::Text) return c.text;
  buffer = AsString();
  return buffer;
}

}  // namespace helmsor
