// The installation facts, one entry per product the installer serves.
#include "install/ProductInstall.h"

namespace helmsor {
namespace {

const ProductInstall kInstalls[] = {
    // Its company database is a database of its own, which the installer
    // does not create.
    {.code = kDBTypeMSSQL, .schemaFolder = "sqlserver", .runsStatementBatches = true},
    {
        .code = kDBTypeSQLite,
        .schemaFolder = "sqlite",
        .tableExistsSQL = "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
    },
    // Unquoted names are folded to lower case.
    {
        .code = kDBTypePostgreSQL,
        .schemaFolder = "postgresql",
        .tableExistsSQL = "SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND "
                          "lower(table_name) = lower(?)",
        .createSchemaSQL = "CREATE SCHEMA IF NOT EXISTS ",
        .useSchemaSQL = "SET search_path TO ",
        .runsStatementBatches = true,
    },
};

const ProductInstall kNoInstall = {.code = 0xFF};

}  // namespace

const ProductInstall& InstallOf(const Product& p) {
  for (const ProductInstall& i : kInstalls)
    if (i.code == p.code) return i;
  return kNoInstall;
}

bool ProductInstallable(const Product& p) {
  const ProductInstall& i = InstallOf(p);
  return *i.schemaFolder && *i.tableExistsSQL && (p.fileDatabase || *i.createSchemaSQL);
}

}  // namespace helmsor
