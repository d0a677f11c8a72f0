// The connection-string builders of the product table (Product.cpp): the
// main database's ADO connection string from the configuration's settings.
// Values that could end their field or add properties are quoted; ordinary
// ones are inserted as they are. Every result holds the password.
#pragma once

#include <string>

#include "db/Product.h"

namespace helmsor::db {

// "Provider=SQLOLEDB.1;...": the SQL Server OLE DB form, which the ODBC
// backend maps to a SQL Server ODBC driver.
std::string SqlServerConnectionString(const MainDatabaseSettings& s, const Product& p);
// "Provider=SQLite;Data Source=<file>;Busy Timeout=<connection time-out>".
std::string SQLiteConnectionString(const MainDatabaseSettings& s, const Product& p);
// "Provider=MSDASQL;Driver={...};...": the driver manager's keys, with the
// login and statement time-outs and the driver's log switches.
std::string OdbcConnectionString(const MainDatabaseSettings& s, const Product& p);

}  // namespace helmsor::db
