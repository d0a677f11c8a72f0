// TQvADOConnection and TQvADOQuery: the database components every part of the
// system uses, over a backend chosen by the connection string's Provider.
//
// A query holds its SQL text as lines; ":name" marks a parameter. Preparing
// parses the parameters and takes a compiled statement from the connection's
// cache, so a text prepared again (as every row of a run does) is only bound
// and stepped. Opening materialises the whole row set. One transaction at a
// time per connection; every query of the connection takes part in it.
//
// Ownership: queries are components of their owner (the data module); the
// connection does not own its queries, it only knows which are open.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/Backend.h"
#include "db/RowSet.h"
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
  // the password. Close first closes every open query and ends an open
  // transaction with a rollback.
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
  // not letters, digits and underscores raises EDatabaseError.
  void AttachCompanyDatabase(const std::string& name);

  // Used by TQvADOQuery.
  db::BackendStatement* CachedStatement(const std::string& positionalSql);
  db::BackendConnection& Backend();
  void NotifyOpened(TQvADOQuery* q);
  void NotifyClosed(TQvADOQuery* q);

 private:
  std::string connectionString_;  // 8-bit (UTF-8) form of the wide string
  std::unique_ptr<db::BackendConnection> backend_;
  std::map<std::string, std::unique_ptr<db::BackendStatement>> statements_;
  std::vector<std::string> attached_;
  std::vector<TQvADOQuery*> openSets_;
  bool inTransaction_ = false;
};

// One parameter of a query.
class TParam {
 public:
  explicit TParam(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  void SetAsInteger(int64_t v) { value_ = Variant(static_cast<int32_t>(v)); if (v != static_cast<int32_t>(v)) value_ = Variant(static_cast<double>(v)); }
  void SetAsFloat(double v) { value_ = Variant(v); }
  void SetAsDateTime(double v) { value_ = Variant::Date(v); }
  void SetAsString(const std::string& v) { value_ = Variant(v); }
  void Clear() { value_ = Variant::Null(); }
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
  std::string AsString() const;  // null gives ""
  double AsDateTime() const;     // raises EDatabaseError when not a date-time
  int64_t AsInteger() const;
  double AsFloat() const;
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
  std::string SQLText() const;  // lines joined by CR LF, as the VCL's Text
  void SetSQLText(const std::string& text);

  void Prepare();
  void UnPrepare();
  bool Prepared() const { return prepared_; }

  // Parameters are known after the text is set (prepared on demand).
  int ParamCount();
  TParam& Params(int i);
  TParam& ParamByName(const std::string& name);  // raises EDatabaseError naming it

  void Open();  // raises EDBEngineError
  void Close();
  bool Active() const { return rows_ != nullptr; }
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
  db::BackendStatement* Bound();

  TQvADOConnection* conn_ = nullptr;
  TStringList sql_;
  bool prepared_ = false;
  std::string positional_;
  std::vector<std::unique_ptr<TParam>> params_;
  std::unique_ptr<db::RowSet> rows_;
  int64_t row_ = 0;
  int64_t rowsAffected_ = 0;
};

}  // namespace helmsor
