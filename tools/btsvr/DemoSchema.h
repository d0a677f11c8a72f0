// The schema files of the project (schema/<product>/<name>.sql), embedded in
// btsvr at build time so the demo can create an installation from any folder.
#pragma once

#include <cstddef>
#include <string>

namespace btsvr {

struct SchemaFile {
  const char* path;  // relative to schema/, e.g. "sqlite/company.sql"
  const char* text;
};

extern const SchemaFile kSchemaFiles[];
extern const size_t kSchemaFileCount;

// The text of one embedded file, or nullptr when there is none of that name.
inline const char* SchemaText(const std::string& path) {
  for (size_t i = 0; i < kSchemaFileCount; ++i)
    if (path == kSchemaFiles[i].path) return kSchemaFiles[i].text;
  return nullptr;
}

}  // namespace btsvr
