# Fails when the program names among the libraries it loads at start one it
# needs only later (through a module of its own loaded on first use), or
# when such a module is missing beside the program in its directory.
#   cmake -DPROGRAM=<program> -DPROGDIR=<program directory> -P CheckStartLibraries.cmake
set(_later libQt6Network)
set(_modules csnetwork.so)
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE _dyn RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "readelf -d ${PROGRAM} failed (${_rc})")
endif()
foreach(_lib ${_later})
  if(_dyn MATCHES "NEEDED[^\n]*${_lib}")
    message(FATAL_ERROR "${PROGRAM} loads ${_lib} at start")
  endif()
endforeach()
foreach(_m ${_modules})
  if(NOT EXISTS ${PROGDIR}/${_m})
    message(FATAL_ERROR "${_m} is missing from the program directory ${PROGDIR}")
  endif()
endforeach()
message(STATUS "start libraries: none of ${_later}; modules present: ${_modules}")
