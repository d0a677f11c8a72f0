# The shipped language packs, copied into the build as build/MultiLanguage/
# (where "btsvr demo --lang" finds them beside bin/ and lib/) and installed as
# share/helmsor/MultiLanguage/. Included from the top folder, not added as a
# subdirectory: the copy replaces build/MultiLanguage/ whole, so that folder
# must hold nothing of CMake's own and no build step may run inside it.
file(GLOB_RECURSE LANG_PACKS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/MultiLanguage/*.Lng)
set(HELMSOR_BUILT_LANG_DIR ${CMAKE_BINARY_DIR}/MultiLanguage)
set(LANG_STAMP ${CMAKE_BINARY_DIR}/langpacks.stamp)
add_custom_command(OUTPUT ${LANG_STAMP}
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${HELMSOR_BUILT_LANG_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/MultiLanguage ${HELMSOR_BUILT_LANG_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${LANG_STAMP}
  DEPENDS ${LANG_PACKS}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Copying the language packs")
add_custom_target(langpacks ALL DEPENDS ${LANG_STAMP})
if(TARGET btsvr)
  add_dependencies(btsvr langpacks)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/MultiLanguage/ DESTINATION ${HELMSOR_INSTALL_DATADIR}/MultiLanguage
        FILES_MATCHING PATTERN "*.Lng")
