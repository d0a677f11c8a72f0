/*
 * Turns libpq's status codes into exceptions. Each statement's result goes through Check, which
 * takes ownership before testing the status, so a throw still frees it. Prepare must come before
 * Run with the same name on the same connection.
 */
#include "Pg.h"

namespace vchx {

PgConn::PgConn(const std::string& conninfo) : pg_(PQconnectdb(conninfo.c_str())) {
  if (PQstatus(pg_) != CONNECTION_OK) {
    // The message is copied first because PQfinish frees it. The destructor does not run when a
    // constructor throws, so the connection is closed here.
    std::string msg = PQerrorMessage(pg_);
    PQfinish(pg_);
    throw BenchError("PostgreSQL connection failed: " + msg);
  }
}

PgConn::~PgConn() { PQfinish(pg_); }

PgResult PgConn::Check(PGresult* r, const std::string& what) {
  PgResult owned(r);
  ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_COPY_IN)
    throw BenchError("PostgreSQL: " + std::string(PQerrorMessage(pg_)) + " in: " + what.substr(0, 200));
  return owned;
}

PgResult PgConn::Exec(const std::string& sql) { return Check(PQexec(pg_, sql.c_str()), sql); }

int64_t PgConn::Count(const std::string& sql) {
  PgResult r = Exec(sql);
  if (PQntuples(r.get()) < 1) throw BenchError("PostgreSQL: no row from: " + sql);
  return std::stoll(PQgetvalue(r.get(), 0, 0));
}

// Declares two parameters, matching the two values Run passes, and leaves their types to the
// server.
void PgConn::Prepare(const char* name, const std::string& sql) {
  Check(PQprepare(pg_, name, sql.c_str(), 2, nullptr), sql);
}

PgResult PgConn::Run(const char* name, const std::string& p1, const std::string& p2) {
  const char* values[2] = {p1.c_str(), p2.c_str()};
  return Check(PQexecPrepared(pg_, name, 2, values, nullptr, nullptr, 0), name);
}

}  // namespace vchx
