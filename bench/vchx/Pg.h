// A thin owner of a libpq connection for the benchmark tools. Every failure
// raises BenchError with the server's message and the statement.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Sqlite.h"  // BenchError

namespace vchx {

struct PgResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultFree>;

class PgConn {
 public:
  explicit PgConn(const std::string& conninfo);
  ~PgConn();
  PgConn(const PgConn&) = delete;
  PgConn& operator=(const PgConn&) = delete;

  PgResult Exec(const std::string& sql);
  int64_t Count(const std::string& sql);
  void Prepare(const char* name, const std::string& sql);
  PgResult Run(const char* name, const std::string& p1, const std::string& p2);
  PGconn* handle() const { return pg_; }

 private:
  PgResult Check(PGresult* r, const std::string& what);
  PGconn* pg_ = nullptr;
};

}  // namespace vchx
