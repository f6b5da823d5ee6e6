# Runs one test program with HOME pointing at an empty folder and the XDG variables
# unset, as on a user's machine, and fails when anything appears in that folder: the
# programs must keep every file they write under their own temporary root.
#
#   cmake -DPROGRAM=<test program> -DHOME_DIR=<folder> -P CheckSealedHome.cmake
if(NOT PROGRAM OR NOT HOME_DIR)
  message(FATAL_ERROR "PROGRAM and HOME_DIR are required")
endif()

file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "HOME=${HOME_DIR}" --unset=XDG_CONFIG_HOME
          --unset=XDG_DATA_HOME --unset=XDG_STATE_HOME --unset=XDG_CACHE_HOME
          --unset=XDG_RUNTIME_DIR "${PROGRAM}" --gtest_brief=1
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
# The program's own failures are reported by its own tests; this one is about the folder.
if(NOT result EQUAL 0)
  message(STATUS "${PROGRAM} ended with ${result}")
endif()

file(GLOB_RECURSE written LIST_DIRECTORIES true "${HOME_DIR}/*")
if(written)
  list(JOIN written "\n  " listing)
  message(FATAL_ERROR "${PROGRAM} wrote into HOME:\n  ${listing}")
endif()
file(REMOVE_RECURSE "${HOME_DIR}")
