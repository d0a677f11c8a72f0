# Writes OUT, a C++ file holding every schema/<product>/<name>.sql below
# SCHEMA_DIR as a raw string literal, so the installation library carries
# the schema with it.
# Run as: cmake -DSCHEMA_DIR=... -DOUT=... -P EmbedSchema.cmake
file(GLOB_RECURSE files RELATIVE ${SCHEMA_DIR} ${SCHEMA_DIR}/*.sql)
list(SORT files)
set(body "// Generated from the schema folder by EmbedSchema.cmake; do not edit.\n")
string(APPEND body "#include \"SchemaFiles.h\"\n\nnamespace helmsor::install {\n\nconst SchemaFile kSchemaFiles[] = {\n")
set(count 0)
foreach(f ${files})
  file(READ ${SCHEMA_DIR}/${f} text)
  string(FIND "${text}" ")HSQL\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${f} contains the literal's delimiter )HSQL\"")
  endif()
  string(APPEND body "    {\"${f}\", R\"HSQL(${text})HSQL\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND body "};\n\nconst size_t kSchemaFileCount = ${count};\n\n}  // namespace helmsor::install\n")
file(WRITE ${OUT}.tmp "${body}")
# Only a real change makes the library rebuild.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.tmp ${OUT})
file(REMOVE ${OUT}.tmp)
