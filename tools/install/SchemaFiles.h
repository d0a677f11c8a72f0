// The schema files of the project (schema/<product>/<name>.sql), embedded in
// the installation library at build time (EmbedSchema.cmake).
#pragma once

#include <cstddef>

namespace helmsor::install {

struct SchemaFile {
  const char* path;  // relative to schema/, e.g. "sqlite/company.sql"
  const char* text;
};

extern const SchemaFile kSchemaFiles[];
extern const size_t kSchemaFileCount;

}  // namespace helmsor::install
