# What "cmake --install" lays out, in the folders the top CMakeLists.txt names
# (HELMSOR_INSTALL_*), and the Debian package made of the same ("cpack -G DEB").
# The installed btsvr finds the rest from its own folder (tools/btsvr/Layout.h).
set(HELMSOR_INSTALLED_LIBRARIES VCHX12S TolvanS BrokmaS VardekS QVDownLoad Dodaradadi)
install(TARGETS btsvr RUNTIME DESTINATION ${HELMSOR_INSTALL_BINDIR})
install(TARGETS ${HELMSOR_INSTALLED_LIBRARIES} LIBRARY DESTINATION ${HELMSOR_INSTALL_LIBDIR})
# The libraries load each other by bare name (the job library the translation
# library): each one's run path is its own folder, and only that, in the build
# too (a build run path padded for the install one would hold empty entries,
# which the loader reads as the current folder). btsvr loads them by path and
# needs none.
set_target_properties(${HELMSOR_INSTALLED_LIBRARIES} PROPERTIES
                      INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(btsvr PROPERTIES INSTALL_RPATH "")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/schema/ DESTINATION ${HELMSOR_INSTALL_DATADIR}/schema)

# btsvr(1), made by help2man from "btsvr --help" and "btsvr --version", so the
# page says what the program says.
find_program(HELP2MAN help2man)
if(HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  set(HELMSOR_MAN_PAGE ${CMAKE_BINARY_DIR}/man/btsvr.1)
  add_custom_command(OUTPUT ${HELMSOR_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${HELP2MAN} --no-info --section 1
            --name "run the Helmsor batch-job library VCHX12S and its demo"
            --output ${HELMSOR_MAN_PAGE} $<TARGET_FILE:btsvr>
    DEPENDS btsvr
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Writing the man page btsvr.1")
  add_custom_target(manpage ALL DEPENDS ${HELMSOR_MAN_PAGE})
  install(FILES ${HELMSOR_MAN_PAGE} DESTINATION ${HELMSOR_INSTALL_MANDIR})
else()
  message(STATUS "help2man not found (scripts/deps.sh installs it): no man page")
endif()

# The Debian package: helmsor-batch_<version>_<arch>.deb with the installation
# above under /usr and its dependencies read from the libraries it links.
set(CPACK_PACKAGE_NAME helmsor-batch)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Helmsor batch developers <helmsor-batch@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Voucher cancellation batch job VCHX12S and the Helmsor batch framework")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# PostgreSQL companies are reached through unixODBC's PostgreSQL driver.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbc-postgresql")
include(CPack)
