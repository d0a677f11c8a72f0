# Runs a fuzz replay program with the temporary folder, the home and the
# user's folders all pointing at one empty folder, and fails when anything
# is left in it: a target writes only into its own folder (Sandbox.cpp).
#   cmake -DPROGRAM=... -DINPUTS="dir;dir" -DWORK=... -P StaysInFolder.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK} HOME=${WORK} XDG_STATE_HOME=${WORK} XDG_RUNTIME_DIR=${WORK}
          XDG_CACHE_HOME=${WORK} XDG_CONFIG_HOME=${WORK} ${PROGRAM} ${INPUTS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed: ${status}")
endif()
file(GLOB_RECURSE left LIST_DIRECTORIES true ${WORK}/*)
file(REMOVE_RECURSE ${WORK})
if(left)
  message(FATAL_ERROR "${PROGRAM} wrote outside its own folder: ${left}")
endif()
