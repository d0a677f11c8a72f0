// The generator of benchmark company databases: N open vouchers with their
// lines, journal headers and notes documents, a share of void vouchers, the
// company's master rows. The tables come from the project's own schema files;
// the rows go through a RowSink, one table after the other, so the same
// generator fills SQLite (prepared inserts) and PostgreSQL (COPY).
#pragma once

#include <string>
#include <vector>

#include "Shape.h"

namespace vchx {

class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void Begin(const std::string& table, const std::vector<std::string>& columns) = 0;
  // Values are texts without tabs, line ends or backslashes.
  virtual void Row(const std::vector<std::string>& values) = 0;
  virtual void End() = 0;
};

// The company's rows, table by table.
void GenerateCompany(RowSink& sink, const ShapeOptions& o);
// The main database's rows the run needs: the Tolvan service's system
// settings of the company (current year and period).
void GenerateMain(RowSink& sink, const ShapeOptions& o);

// SQLite: creates `file` (which must not exist) from schemaFile and fills it
// in one transaction. The file is left in rollback-journal mode, ready to be
// copied.
void GenerateSqliteCompany(const std::string& file, const std::string& schemaFile, const ShapeOptions& o);
// SQLite main database: main.sql and tolvan.sql of schemaDir, then the rows.
void GenerateSqliteMain(const std::string& file, const std::string& schemaDir, const ShapeOptions& o);

}  // namespace vchx
