// TQvADOConnection and TQvADOQuery: the database components every part of the
// system uses, over a backend chosen by the connection string's Provider.
//
// A query holds its SQL text as lines; ":name" marks a parameter. Preparing
// parses the parameters and takes a compiled statement from the connection's
// cache, so a text prepared again (as every row of a run does) is only bound
// and stepped. Opening materialises the whole row set. One transaction at a
// time per connection; every query of the connection takes part in it.
//
// Preparing only marks the query prepared; the parameters are parsed when
// they are first asked for or the query runs (a text set and then given its
// table prefix is parsed once), and the statement is compiled when the query
// first runs.
// A name used twice in a text gives two parameters of that name; ParamByName
// sets the first only, so such a text is bound by position.
//
// Ownership: queries are components of their owner (the data module); the
// connection does not own its queries, it only knows them (a query whose
// connection dies is left without one) and which are open. Every failure
// raises EDatabaseError or EDBEngineError with the component's name in front;
// a failed Commit or Rollback leaves no transaction open.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/Backend.h"
#include "db/RowSet.h"
#include "db/SqlParams.h"
#include "helmsor/Variant.h"
#include "platform/Component.h"
#include "platform/StringList.h"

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

  // The queries currently open on this connection.
  int DataSetCount() const { return static_cast<int>(openSets_.size()); }
  TQvADOQuery* DataSets(int i) const { return openSets_[i]; }

  void StartTransaction();  // raises EDatabaseError when one is already open
  void Commit();
  void Rollback();
  bool InTransaction() const { return inTransaction_; }

  // Makes the company database name reachable as name.TABLE; a name that is
  // not letters, digits and underscores raises EDatabaseError, and so does a
  // call while not connected or inside a transaction. Calling it again for
  // an attached name does nothing; closing the connection forgets them.
  void AttachCompanyDatabase(const std::string& name);

  // Compiled statements kept by positional SQL text, least recently used
  // dropped first.
  static constexpr size_t kStatementCacheSize = 128;
  int CachedStatementCount() const { return static_cast<int>(statements_.size()); }

  struct CachedEntry {
    std::unique_ptr<db::BackendStatement> statement;
    uint64_t lastUse = 0;
  };
  // What a query keeps of the statement its unchanged text compiled to: it
  // expires when the cache drops that statement or the connection closes, so
  // a query that runs the same text row after row skips the look-up by text.
  using StatementHint = std::weak_ptr<CachedEntry>;

  // Used by TQvADOQuery. The statement pointer is valid until the next call
  // (a later one may drop it from the cache). With a hint, the hint must
  // belong to the same text (the query forgets it when its text changes).
  db::BackendStatement* CachedStatement(const std::string& positionalSql);
  db::BackendStatement* CachedStatement(const std::string& positionalSql, StatementHint& hint);
  db::BackendConnection& Backend();
  void NotifyOpened(TQvADOQuery* q);
  void NotifyClosed(TQvADOQuery* q);
  void NotifyAttached(TQvADOQuery* q);
  void NotifyDetached(TQvADOQuery* q);

 private:
  void RequireConnected(const char* what) const;

  std::string connectionString_;  // 8-bit (UTF-8) form of the wide string
  std::unique_ptr<db::BackendConnection> backend_;
  std::map<std::string, std::shared_ptr<CachedEntry>> statements_;
  uint64_t useTick_ = 0;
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
  void SetAsString(const std::string& v);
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
  // Numbers are ERP date-times, texts "YYYY-MM-DD HH:MM:SS.SSS"; null gives 0;
  // raises EDatabaseError when not a date-time.
  double AsDateTime() const;
  int64_t AsInteger() const;  // null gives 0
  double AsFloat() const;     // null gives 0
  Variant AsVariant() const;

 private:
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
  const TStringList& SQL() const { return sql_; }
  void SQLClear();
  void SQLAdd(const std::string& line);
  void SetSQLLine(int i, const std::string& line);
  // The lines joined by CR LF, as the VCL's Text; valid until the text changes.
  const std::string& SQLText() const;
  void SetSQLText(const std::string& text);

  void Prepare();
  void UnPrepare();
  bool Prepared() const { return prepared_; }

  // Parameters are known after the text is set (prepared on demand).
  int ParamCount();
  TParam& Params(int i);
  TParam& ParamByName(const std::string& name);  // raises EDatabaseError naming it

  // Open raises EDBEngineError; opening an open query does nothing. Open and
  // ExecSQL without an open connection raise EDatabaseError naming the query.
  void Open();
  void Close();
  bool Active() const { return rows_ != nullptr; }
  // The walk: Next at the last row sets Eof and stays on that row. First,
  // Next and RecordCount on a closed query raise; Eof and IsEmpty are true.
  void First();
  void Next();
  bool Eof() const;
  int64_t RecordCount() const;
  bool IsEmpty() const;

  TField FieldByName(const std::string& name) const;  // raises EDatabaseError naming it
  std::unique_ptr<TField> FindField(const std::string& name) const;
  int FieldCount() const;

  void ExecSQL();  // raises EDBEngineError
  int64_t RowsAffected() const { return rowsAffected_; }

  // Used by TField.
  const db::RowSet* Rows() const { return rows_.get(); }
  int64_t RecNo() const { return row_; }

 private:
  void Changed();
  void ParseParams();
  void RequireActive() const;
  db::BackendStatement* Bound();
  static void CheckParamCount(int compiled, size_t named);

  TQvADOConnection* conn_ = nullptr;
  TStringList sql_;
  bool prepared_ = false;
  std::string positional_;
  std::vector<std::unique_ptr<TParam>> params_;
  std::unique_ptr<db::RowSet> rows_;
  int64_t row_ = 0;
  bool eof_ = true;
  bool parsed_ = false;  // params_ and positional_ belong to the current text
  // The joined text, built once per change of the lines (every run asks for it).
  mutable std::string text_;
  mutable bool textValid_ = false;
  TQvADOConnection::StatementHint statement_;  // of the compiled text on conn_
  // A query whose text changes between runs (a statement set again for every
  // row, with a new audit time stamp) is compiled with its literals as
  // parameters too, on a backend that binds them as it reads them (see
  // BackendConnection::BindsLiteralsAsText), so one compiled statement serves
  // every row. Statements set once keep their literals: binding costs more
  // than it saves there.
  int textsRun_ = 0;       // distinct texts this query has run
  bool textRun_ = false;   // the current text has run
  bool lifted_ = false;    // liftedSql_ belongs to the current text
  // The last lifting is kept across changes of the text, with the text it
  // came from: a row whose statement text equals the last one (stamped in
  // the same millisecond) is not scanned again, and one whose lifted text is
  // the same keeps its compiled statement without a look-up.
  db::LiftedSql liftedSql_;
  std::string liftedFrom_;
  TQvADOConnection::StatementHint liftedStatement_;  // of liftedSql_.positional on conn_
  int64_t rowsAffected_ = 0;
};

}  // namespace helmsor
