# The temporary folder the tests run with (TMPDIR): MODE=prepare makes DIR an empty folder before
# the tests; MODE=check after them fails, naming what is there, when they left anything behind,
# and empties it again.
if(NOT DIR)
  message(FATAL_ERROR "DIR is not set")
endif()

function(empty_folder)
  if(EXISTS "${DIR}")
    # A test may have taken permissions away from what it made.
    execute_process(COMMAND chmod -R u+rwX "${DIR}" RESULT_VARIABLE ignored ERROR_QUIET)
    file(REMOVE_RECURSE "${DIR}")
  endif()
  file(MAKE_DIRECTORY "${DIR}")
endfunction()

if(MODE STREQUAL "prepare")
  empty_folder()
elseif(MODE STREQUAL "check")
  file(GLOB left LIST_DIRECTORIES true RELATIVE "${DIR}" "${DIR}/*" "${DIR}/.*")
  list(REMOVE_ITEM left "." "..")
  empty_folder()
  if(left)
    list(JOIN left "\n  " names)
    message(FATAL_ERROR "The tests left these in the temporary folder ${DIR}:\n  ${names}")
  endif()
  message(STATUS "The tests left the temporary folder empty.")
else()
  message(FATAL_ERROR "MODE must be prepare or check")
endif()
