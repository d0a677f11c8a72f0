// The ODBC backend: the company database on a server (SQL Server, PostgreSQL,
// ...) through unixODBC's driver manager.
//
// The ADO connection string is mapped to an ODBC one (OdbcConnectString.cpp):
// Provider=MSDASQL hands its keys to the driver manager; the SQL Server OLE DB
// providers (SQLOLEDB, SQLNCLI*, MSOLEDBSQL) become a DSN-less string for a
// SQL Server ODBC driver (the product table's default unless "ODBC Driver"
// names one). What a product needs of its driver comes from the product
// table (db/Product.h). Texts cross the driver as UTF-16, converted from and
// to the process code page. Connect failures name the server and the
// database, never the password or the whole connection string.
//
// A connection with a command time-out watches every call it makes to the
// server from a thread of its own (OdbcWatchdog.cpp): a call that outlasts
// the time-out by a grace is abandoned and the connection counts as lost,
// since drivers such as PostgreSQL's leave the time-out to a server that may
// never answer.
#pragma once

#include <memory>
#include <string>

#include "db/Backend.h"
#include "db/ConnectionString.h"

namespace helmsor::db {

// What the connection string asks of the driver manager.
struct OdbcTarget {
  std::string connectString;  // holds the password: never show it
  std::string server;         // for messages
  std::string database;       // for messages
  std::string password;       // scrubbed from every driver message
  long loginTimeout = -1;     // seconds; -1 leaves the driver's default
  long queryTimeout = -1;     // seconds, per statement; -1 likewise
};

// True for the providers this backend serves: MSDASQL and the SQL Server
// OLE DB providers.
bool IsOdbcProvider(const std::string& provider);

// Maps an ADO connection string to the ODBC form. Raises EDatabaseError for a
// provider this backend does not serve or a string without a data source.
OdbcTarget MapOdbcConnectionString(const ConnectionString& cs);

// Connects. Raises EDBEngineError with every diagnostic record when the
// driver manager or the server refuses.
std::unique_ptr<BackendConnection> ConnectOdbc(const ConnectionString& cs);

}  // namespace helmsor::db
