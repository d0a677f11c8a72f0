// The generator for PostgreSQL: the main database's tables in schema public,
// the company in its own schema (dropped and created again), both from the
// project's schema files for PostgreSQL.
#pragma once

#include <string>

#include "Generate.h"

namespace vchx {

void GeneratePgCompany(const std::string& conninfo, const std::string& schema, const std::string& schemaFile,
                       const ShapeOptions& o);
void GeneratePgMain(const std::string& conninfo, const std::string& schemaDir, const ShapeOptions& o);

}  // namespace vchx
