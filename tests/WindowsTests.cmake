# The Windows test programs: the folders of the subsystems the Windows build
# has, less the test files that are POSIX by nature (each with its reason,
# printed by scripts/test-windows.sh from windows-skipped.txt). Test programs
# see the POSIX calls they use through platform/os/PosixCompatWin.h.
set(HELMSOR_WINDOWS_TEST_FOLDERS platform lib db config update batch job host lang services)
set(HELMSOR_WINDOWS_SKIPPED
  "config/PgConnectionTest.cpp|forks a stand-in server process"
  "job/SafeRunTest.cpp|stops btsvr with SIGTERM and SIGKILL"
  "job/RecordTest.cpp|runs btsvr as another user (setpriv), mounts a small file system, plants symbolic links and a named pipe"
  "job/ProcessTest.cpp|kills btsvr with SIGKILL halfway"
  "job/DemoLangTest.cpp|runs btsvr under script(1) for a terminal (WindowsDemo.ChineseCodePages does so under Wine)"
  "host/ReadmeExamplesTest.cpp|runs the README's shell examples"
)
# Single tests whose expectations are the Linux build's; the Windows side of
# what they check is in the *Win tests.
set(HELMSOR_WINDOWS_SKIPPED_TESTS
  "ComObjTest.EveryFailureNamesWhatFailed|loads libm.so.6 and a .so name (ComServices.UnregisteredIsNamedAsSuch names the Windows failure)"
  "RegistrationTest.EntriesRegisterEveryServiceInTheFolder|expects '/' and .so names in the registry lines"
  "LangMsgTest.HostilePacksAreRefusedWithoutExpandingOrReadingAnything|expects libxml2's text for an undeclared entity: Wine's MSXML gives every parse error as the placeholder \"error\" (Differential.PacksOnLinuxAndWindows compares the refusals)"
  "ControllerTest.FailedActivationsRaiseAndLeaveItClosed|expects libxml2's parse error texts: Wine's MSXML gives every parse error as the placeholder \"error\""
  "PathsTest.LibraryNames|expects the Linux build's .so names (PathsWinTest.Helpers checks the Windows names)"
  "EnvTest.LoadsSharedLibrariesAndReportsFailures|loads libm.so.6 (EnvWinTest.LoadsLibrariesByNameAndByPath)"
  "EnvTest.PlantedLinksAreNeverFollowedAndPrivateFilesAreTheUsers|POSIX links and file modes (Windows files take their folder's ACL)"
  "EnvTest.PrivateFoldersAreTheUsersAlone|POSIX folder modes and owners (the Windows state folder is below the user's profile)"
  "AlertLogTest.FallbackFolderIsPrivateAndAWiderOneIsRefused|POSIX folder and file modes"
  "BtsvrTest.ProgressIsDrawnOnATerminalOnly|gives btsvr a terminal through script(1) (the console's progress is TerminalWin.cpp's)"
  "BtsvrTest.LogThatCannotBeWrittenIsNamedAndTheResultsFileFallsBack|expects the fallback below XDG_STATE_HOME with POSIX modes (on Windows it is below %LOCALAPPDATA%, the user's profile)"
  "BtsvrCheck.WarnsWhenAPasswordIsReadableByEveryUser|POSIX file modes (Windows files take their folder's ACL)"
  "BtsvrCheck.RemindsThatTheDriverLogHoldsThePasswordAndItsLogdirKeepsIt|sets the driver's Logdir in a host odbcinst.ini named by ODBCSYSINI in btsvr's environment: under Wine a variable a Windows parent hands its child did not reach the host's libraries (LC_MESSAGES=C left libpq's texts Chinese) and the driver wrote no log there"
  "OdbcPgLogin.PasswordsShapedLikeTheStringStillLogIn|changes the role's password through scripts/pg-test-server.sh, a Unix shell script"
  "PgJobLink.InDoubtWhenTheServerCannotBeAskedAndTheRunStops|its frozen-server case waits for the ODBC backend's watchdog, which is not built for Windows (docs/windows.md says why)"
  "OdbcPg.StatementOnAFrozenServerIsAbandonedAfterTheTimeOut|the ODBC backend's watchdog (shutting the driver's sockets down after MainCommandTimeOut + 5 s) is not built for Windows (docs/windows.md says why)"
  "Products/Conformance.FailedWriteSyncOrLockRollsOneVoucherBackAndKeepsTheCommitted/SQLite|registers its fault VFS in the test program's SQLite, while VCHX12S.dll links its own copy statically"
  "Products/Conformance.FailedSyncOfAGroupsCommitRedoesTheGroupAndKeepsTheCommitted/SQLite|registers its fault VFS in the test program's SQLite, while VCHX12S.dll links its own copy statically"
  "DownloadNewFileTest.APlantedFileAtTheOldArchiveNameIsNotWrittenThrough|plants a POSIX symbolic link (the Windows transfer creates its file with CREATE_NEW, which a planted file or link makes fail)"
)

# The download tests under Wine ask their HTTP servers of a launcher started
# on the Linux side (tests/support/http_server.py --launcher), since a Wine
# process cannot start and stop Linux programs: CTest starts it before the
# first of them and stops it after the last.
add_test(NAME DownloadServer.Start
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/support/http_server.py --launcher ${CMAKE_BINARY_DIR}/download-server.port)
add_test(NAME DownloadServer.Stop
         COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/support/http_server.py --stop ${CMAKE_BINARY_DIR}/download-server.port)
set_tests_properties(DownloadServer.Start PROPERTIES FIXTURES_SETUP download-server)
set_tests_properties(DownloadServer.Stop PROPERTIES FIXTURES_CLEANUP download-server)
set(HELMSOR_TEST_PROPERTIES_update FIXTURES_REQUIRED download-server)
set(HELMSOR_TEST_PROPERTIES_batch FIXTURES_REQUIRED download-server)

set(skipped_text "")
# The COM registration tests write the machine's (the Wine prefix's)
# HKEY_CLASSES_ROOT, and btsvr install and check write and read it: one at a
# time.
set(com_tests ComServices.CreatedByProgramIdentifierAndCalledLateBound ComServices.ARunCreatesItsServicesThroughCom
    ComServices.UnregisteredIsNamedAsSuch ComInstall.RegistersTheServicesAndCheckFindsThemThroughCom
    ComInstall.AServiceThatCannotBeRegisteredIsNamedAndNoTableIsMade BtsvrInstall.EmptySQLiteInstallationThenARun
    BtsvrInstall.EmptyPostgreSQLInstallationThenARun BtsvrCheck.EachFaultIsNamed)
list(JOIN com_tests " " com_tests)
set(disable_script "set_tests_properties(${com_tests} PROPERTIES RESOURCE_LOCK com-registration)\n")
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
foreach(folder ui install)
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
              "TolvanS|DllCanUnloadNow,DllGetClassObject,DllRegisterServer,DllUnregisterServer,HelmsorCreateObject,SetHostHooks"
              "VardekS|DllCanUnloadNow,DllGetClassObject,DllRegisterServer,DllUnregisterServer,HelmsorCreateObject"
              "BrokmaS|DllCanUnloadNow,DllGetClassObject,DllRegisterServer,DllUnregisterServer,HelmsorCreateObject" "RaiseJobS|GetSvrController"
              "Dodaradadi|BIG5toGB,DodaradadiLastError,GBtoBIG5,GetBIG5Data,GetGBData,SaveOrder"
              "QVDownLoad|CompareFileToDown,QVDownLoadFileEx,UnZipFilesOrDir")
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

# The translation library: the Linux .so and the .dll under Wine convert the
# same texts (OpenCC's own test cases among them) to the same bytes.
get_filename_component(linux_bin ${HELMSOR_LINUX_BTSVR} DIRECTORY)
get_filename_component(linux_build ${linux_bin} DIRECTORY)
file(GLOB opencc_testcases ${HELMSOR_WINDOWS_DEPS}/../src/opencc-*/test/testcases)
add_test(NAME Differential.TranslatorOnLinuxAndWindows
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/translator_differential.py
                 ${linux_bin}/translate_corpus ${linux_build}/lib/Dodaradadi.so
                 $<TARGET_FILE:translate_corpus> $<TARGET_FILE:Dodaradadi>
                 ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wine ${CMAKE_SOURCE_DIR} "${opencc_testcases}")
set_tests_properties(Differential.TranslatorOnLinuxAndWindows PROPERTIES LABELS differential TIMEOUT 600)

# Language packs: libxml2 on Linux and MSXML under Wine read the shipped packs
# and the hostile ones alike.
add_test(NAME Differential.PacksOnLinuxAndWindows
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/pack_differential.py
                 ${linux_bin}/read_pack $<TARGET_FILE:read_pack>
                 ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wine ${CMAKE_SOURCE_DIR})
set_tests_properties(Differential.PacksOnLinuxAndWindows PROPERTIES LABELS differential TIMEOUT 900)

# The demo's texts in the ANSI code pages 950 and 936 of a Chinese Windows.
add_test(NAME WindowsDemo.ChineseCodePages
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows/codepage_demo.py $<TARGET_FILE:btsvr>
                 ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh ${CMAKE_BINARY_DIR}/wine)
set_tests_properties(WindowsDemo.ChineseCodePages PROPERTIES LABELS differential TIMEOUT 900)
