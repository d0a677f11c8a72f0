# The Windows test programs: the folders of the subsystems the Windows build
# has, less the test files that are POSIX by nature (each with its reason,
# printed by scripts/test-windows.sh from windows-skipped.txt). Test programs
# see the POSIX calls they use through platform/os/PosixCompatWin.h.
set(HELMSOR_WINDOWS_TEST_FOLDERS platform lib db config batch job host)
set(HELMSOR_WINDOWS_SKIPPED
  "batch/ModiLibraryTest.cpp|asks the loader with dlopen(RTLD_NOLOAD) whether a library is still loaded"
  "config/PgConnectionTest.cpp|forks a stand-in server process"
  "batch/PgFileListTest.cpp|serves its files through the download fixtures (update tests, not built for Windows yet)"
  "job/SafeRunTest.cpp|stops btsvr with SIGTERM and SIGKILL"
  "job/RecordTest.cpp|runs btsvr as another user (setpriv), mounts a small file system, plants symbolic links"
  "job/ProcessTest.cpp|kills btsvr with SIGKILL halfway"
  "job/DemoLangTest.cpp|runs btsvr under script(1) for a terminal"
  "job/LanguagePackTest.cpp|runs btsvr through the shell, language packs wait for MSXML"
  "job/PgJobTest.cpp|runs btsvr through the shell (std::system)"
  "host/BtsvrTest.cpp|runs btsvr through the shell (popen)"
  "host/BtsvrInstallTest.cpp|runs btsvr through the shell (popen)"
  "host/BtsvrOutputTest.cpp|runs btsvr through the shell (popen) and on a pseudo-terminal (forkpty)"
  "host/BtsvrSelectionTest.cpp|runs btsvr through the shell (popen)"
  "host/ReadmeExamplesTest.cpp|runs the README's shell examples"
  "host/BtsvrInDoubtTest.cpp|runs btsvr through the shell (popen) behind the TCP proxy"
)
# Single tests whose expectations are the Linux build's; the Windows side of
# what they check is in the *Win tests.
set(HELMSOR_WINDOWS_SKIPPED_TESTS
  "PathsTest.LibraryNames|expects the Linux build's .so names (PathsWinTest.Helpers checks the Windows names)"
  "EnvTest.LoadsSharedLibrariesAndReportsFailures|loads libm.so.6 (EnvWinTest.LoadsLibrariesByNameAndByPath)"
  "EnvTest.PlantedLinksAreNeverFollowedAndPrivateFilesAreTheUsers|POSIX links and file modes (Windows files take their folder's ACL)"
  "EnvTest.PrivateFoldersAreTheUsersAlone|POSIX folder modes and owners (the Windows state folder is below the user's profile)"
  "AlertLogTest.FallbackFolderIsPrivateAndAWiderOneIsRefused|POSIX folder and file modes"
  "OdbcPgLogin.PasswordsShapedLikeTheStringStillLogIn|changes the role's password through scripts/pg-test-server.sh, a Unix shell script"
  "OdbcPg.CommitWhoseAnswerIsLostLeavesTheConnectionLost|needs the TCP proxy fixture (POSIX sockets)"
  "OdbcPg.StatementOnAFrozenServerIsAbandonedAfterTheTimeOut|needs the TCP proxy fixture (POSIX sockets)"
  "Products/Conformance.FailedWriteSyncOrLockRollsOneVoucherBackAndKeepsTheCommitted/SQLite|registers its fault VFS in the test program's SQLite, while VCHX12S.dll links its own copy statically"
  "Products/Conformance.FailedSyncOfAGroupsCommitRedoesTheGroupAndKeepsTheCommitted/SQLite|registers its fault VFS in the test program's SQLite, while VCHX12S.dll links its own copy statically"
)

set(skipped_text "")
set(disable_script "")
foreach(entry ${HELMSOR_WINDOWS_SKIPPED_TESTS})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 reason)
  string(APPEND skipped_text "${name}: ${reason}\n")
  string(APPEND disable_script "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n")
endforeach()
# Read by CTest after the discovered tests (appended to TEST_INCLUDE_FILES
# once every test program is declared).
file(WRITE ${CMAKE_BINARY_DIR}/windows-disabled-tests.cmake "${disable_script}")
foreach(entry ${HELMSOR_WINDOWS_SKIPPED})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 file)
  list(GET parts 1 reason)
  string(APPEND skipped_text "tests/${file}: ${reason}\n")
endforeach()
foreach(folder lang ui update services install)
  string(APPEND skipped_text "tests/${folder}/: not built for Windows yet\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/windows-skipped.txt "${skipped_text}")

function(helmsor_windows_test_sources folder var)
  if(NOT folder IN_LIST HELMSOR_WINDOWS_TEST_FOLDERS)
    set(${var} "" PARENT_SCOPE)
    return()
  endif()
  set(sources ${${var}})
  foreach(entry ${HELMSOR_WINDOWS_SKIPPED})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

target_compile_options(hs_testsupport PUBLIC -include ${CMAKE_SOURCE_DIR}/src/platform/os/PosixCompatWin.h)

# What the PE files export and import, read by the cross toolchain's objdump.
find_program(HELMSOR_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
foreach(check "VCHX12S|GetSvrController,SetHostHooks" "TestJobS|GetSvrController,SetHostHooks,TestJobLiveModules" "btsvr|"
              "TolvanS|HelmsorCreateObject,SetHostHooks" "VardekS|HelmsorCreateObject")
  string(REPLACE "|" ";" parts "${check}")
  list(GET parts 0 target)
  list(GET parts 1 expected)
  string(REPLACE "," "\\;" expected "${expected}")
  add_test(NAME WindowsExports.${target}
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${HELMSOR_OBJDUMP} -DFILE=$<TARGET_FILE:${target}>
                   -DEXPECTED=${expected} -P ${CMAKE_CURRENT_SOURCE_DIR}/CheckExports.cmake)
endforeach()

# The same demo through the Linux btsvr (build/ beside this tree, built
# first by scripts/test.sh) and through btsvr.exe under Wine.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(HELMSOR_LINUX_BTSVR ${CMAKE_SOURCE_DIR}/build/bin/btsvr CACHE FILEPATH "The Linux btsvr the differential test compares with")
add_test(NAME Differential.DemoOnLinuxAndWindows
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/differential.py ${HELMSOR_LINUX_BTSVR}
                 $<TARGET_FILE:btsvr> ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
set_tests_properties(Differential.DemoOnLinuxAndWindows PROPERTIES LABELS differential TIMEOUT 600)
