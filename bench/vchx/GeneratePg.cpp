// The PostgreSQL side of the generator: the company is a schema of the main
// database, filled with COPY.
#include "GeneratePg.h"

#include "Pg.h"

namespace vchx {

namespace {

// Streams each table as COPY text. From Begin to End the connection is in copy mode and takes no
// other statement, so a table must be ended before the next is begun.
class CopySink : public RowSink {
 public:
  explicit CopySink(PgConn& pg) : pg_(pg) {}
  void Begin(const std::string& table, const std::vector<std::string>& columns) override {
    std::string sql = "COPY " + table + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    pg_.Exec(sql + ") FROM STDIN");
    table_ = table;
  }
  void Row(const std::vector<std::string>& values) override {
    line_.clear();
    // Puts a tab before every value but the first: "a" and "b" become a, tab, b and a line feed.
    // Nothing is escaped, which is why RowSink bars tabs, line ends and backslashes.
    for (size_t i = 0; i < values.size(); ++i) (line_ += i ? "\t" : "") += values[i];
    line_ += '\n';
    if (PQputCopyData(pg_.handle(), line_.data(), static_cast<int>(line_.size())) != 1) Fail();
  }
  void End() override {
    if (PQputCopyEnd(pg_.handle(), nullptr) != 1) Fail();
    // The server's verdict on the rows arrives here, as PQputCopyData merely queues them. Results
    // must then be read until null before libpq accepts another command.
    PgResult r(PQgetResult(pg_.handle()));
    if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) Fail();
    while (PGresult* more = PQgetResult(pg_.handle())) PQclear(more);
  }

 private:
  [[noreturn]] void Fail() {
    throw BenchError("PostgreSQL: COPY into " + table_ + " failed: " + PQerrorMessage(pg_.handle()));
  }
  PgConn& pg_;
  std::string table_, line_;
};

}  // namespace

void GeneratePgCompany(const std::string& conninfo, const std::string& schema, const std::string& schemaFile,
                       const ShapeOptions& o) {
  PgConn pg(conninfo);
  pg.Exec("SET client_min_messages TO WARNING");
  pg.Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
  pg.Exec("CREATE SCHEMA " + schema);
  // Set before the schema file runs, so that its unqualified table names, and those in COPY, land
  // in the company's schema.
  pg.Exec("SET search_path TO " + schema);
  pg.Exec(ReadTextFile(schemaFile));
  CopySink sink(pg);
  GenerateCompany(sink, o);
  pg.Exec("SET client_min_messages TO ERROR");
  // Gives the planner statistics on the new rows before a measured run starts.
  pg.Exec("ANALYZE");
}

void GeneratePgMain(const std::string& conninfo, const std::string& schemaDir, const ShapeOptions& o) {
  PgConn pg(conninfo);
  pg.Exec("SET client_min_messages TO WARNING");
  pg.Exec(ReadTextFile(schemaDir + "/main.sql"));
  pg.Exec(ReadTextFile(schemaDir + "/tolvan.sql"));
  // Clears this company's settings first, so generating again does not double them; other
  // companies' rows stay.
  pg.Exec("DELETE FROM TOLVAN_SYSINFO WHERE COMPANY='" + o.company + "'");
  CopySink sink(pg);
  GenerateMain(sink, o);
}

}  // namespace vchx
