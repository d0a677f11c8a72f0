// The SQLite side of the generator: prepared inserts in one transaction.
#include <memory>

#include "Generate.h"
#include "Sqlite.h"

namespace vchx {

namespace {

// Holds one prepared insert per table: Begin builds it, Row reuses it, End drops it. Row needs a
// Begin before it, with values in the same column order.
class SqliteSink : public RowSink {
 public:
  explicit SqliteSink(Db& db) : db_(db) {}
  void Begin(const std::string& table, const std::vector<std::string>& columns) override {
    std::string sql = "INSERT INTO " + table + " (";
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
      sql += (i ? ", " : "") + columns[i];
      marks += i ? ", ?" : "?";
    }
    insert_ = std::make_unique<Stmt>(db_, sql + ") VALUES (" + marks + ")");
  }
  void Row(const std::vector<std::string>& values) override {
    // SQLite numbers its parameters from 1, hence i + 1.
    for (size_t i = 0; i < values.size(); ++i) insert_->Bind(static_cast<int>(i + 1), values[i]);
    insert_->Run();
  }
  void End() override { insert_.reset(); }

 private:
  Db& db_;
  std::unique_ptr<Stmt> insert_;
};

void Fill(const std::string& file, const std::string& schema, void (*rows)(RowSink&, const ShapeOptions&),
          const ShapeOptions& o) {
  Db db(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // The journal mode cannot be changed to or from WAL inside a transaction, so this precedes
  // BEGIN.
  db.Exec("PRAGMA journal_mode=DELETE");
  db.Exec(schema);
  // Without it every insert would be a transaction of its own, with its own journal and sync. If a
  // row fails, the exception skips COMMIT and no rows are kept.
  db.Exec("BEGIN");
  SqliteSink sink(db);
  rows(sink, o);
  db.Exec("COMMIT");
}

}  // namespace

void GenerateSqliteCompany(const std::string& file, const std::string& schemaFile, const ShapeOptions& o) {
  Fill(file, ReadTextFile(schemaFile), GenerateCompany, o);
}

void GenerateSqliteMain(const std::string& file, const std::string& schemaDir, const ShapeOptions& o) {
  // The two scripts are joined into one text, so main.sql must end with a complete statement.
  Fill(file, ReadTextFile(schemaDir + "/main.sql") + ReadTextFile(schemaDir + "/tolvan.sql"), GenerateMain, o);
}

}  // namespace vchx
