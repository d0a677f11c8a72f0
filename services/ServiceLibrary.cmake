# add_service_library(NAME SOURCES...): a substitute library NAME.so in lib/,
# exporting only what its sources mark visible (a service: HelmsorCreateObject);
# on Windows NAME.dll in lib/ exporting HelmsorCreateObject by its .def file.
function(add_service_library name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/services)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  if(WIN32)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/services/ServiceExport.def)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    return()
  endif()
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()
