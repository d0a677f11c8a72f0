# add_service_library(NAME SOURCES...): a substitute library NAME.so in lib/,
# exporting only what its sources mark visible (a service: HelmsorCreateObject).
function(add_service_library name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/services)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()
