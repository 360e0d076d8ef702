# The setup test of the demonstration program directory:
#   cmake -DBUILDER=<progdir-builder> -DSOURCE=<progdir sources> -DOUT=<dir> -P BuildDemoProgdir.cmake
# Builds the directory afresh beside OUT and puts it in place only when the
# builder succeeded, so the tests never see a half-written directory or files
# left from an earlier run.
foreach(_v BUILDER SOURCE OUT)
  if(NOT ${_v})
    message(FATAL_ERROR "BuildDemoProgdir: ${_v} is not set")
  endif()
endforeach()
set(_staging "${OUT}.new")
file(REMOVE_RECURSE "${_staging}")
execute_process(COMMAND "${BUILDER}" --source "${SOURCE}" --out "${_staging}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  file(REMOVE_RECURSE "${_staging}")
  message(FATAL_ERROR "progdir-builder failed (${_rc})")
endif()
file(REMOVE_RECURSE "${OUT}")
file(RENAME "${_staging}" "${OUT}")
