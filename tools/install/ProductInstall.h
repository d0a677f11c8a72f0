// What the installers need to know about a database product (db/Product.h)
// to create its tables: where its schema files are, how to ask for a table,
// how a company database is made. The job library never installs, so these
// facts live here, beside the installation library, one entry per product the
// installer can serve.
#pragma once

#include "db/Product.h"

namespace helmsor {

struct ProductInstall {
  uint8_t code;
  // The folder of the product's schema files below schema/; "" for none.
  const char* schemaFolder = "";
  // One row when the table its parameter names is in the connection's own
  // database or current schema; "" when the installer cannot ask.
  const char* tableExistsSQL = "";
  // A server product whose company database is a schema of the main one: the
  // statement heads, followed by the schema's name, that create it when it is
  // missing and make it the current one; "" for none.
  const char* createSchemaSQL = "";
  const char* useSchemaSQL = "";
  // Several statements separated by ';' run in one call.
  bool runsStatementBatches = false;
};

// The installation facts of a product; all empty for one the installer does
// not know.
const ProductInstall& InstallOf(const Product& p);

// True when the installer can create the product's tables: it has schema
// files, can ask for a table, and reaches a company database as a file or a
// schema.
bool ProductInstallable(const Product& p);

}  // namespace helmsor
