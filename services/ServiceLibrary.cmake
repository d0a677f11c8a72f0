# add_service_library(NAME SOURCES...): a substitute library NAME.so in lib/,
# exporting only what its sources mark visible (a service: HelmsorCreateObject);
# on Windows NAME.dll in lib/ exporting what its .def file names, with the
# in-process COM server of ComServerWin.cpp.
function(add_service_library name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/services)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
  if(WIN32)
    # A service's own .def file (one that takes the host's hooks too), else
    # the factory alone.
    set(defs ${ARGN})
    list(FILTER defs INCLUDE REGEX "\\.def$")
    if(NOT defs)
      target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/services/ServiceExport.def)
    endif()
    # Every service is an in-process COM server there too.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/services/ComServerWin.cpp)
    target_link_libraries(${name} PRIVATE hs_os ole32 oleaut32 uuid)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    return()
  endif()
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
endfunction()
