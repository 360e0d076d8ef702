# Every .cpp file of a source folder belongs to that folder's library, so new
# files need no edit of the build scripts.
# RECURSE takes the sources of the folder's subfolders too (a library whose
# layers are subfolders).
function(cs_folder_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "LIBS" ${ARGN})
  set(_glob GLOB)
  if(ARG_RECURSE)
    set(_glob GLOB_RECURSE)
  endif()
  file(${_glob} _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _src INCLUDE REGEX "\\.cpp$")
  if(_src)
    file(${_glob} _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${_all})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()

# A test program reads .xls workbooks with the reader program of this build
# (the program itself finds it beside its own binary).
function(cs_use_built_xlsreader target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/xlsreaderenv.cpp)
  target_compile_definitions(${target} PRIVATE CS_XLSREADER_PATH="$<TARGET_FILE:xlsreader>")
  add_dependencies(${target} xlsreader)
endfunction()

# The test properties and build dependencies of a test program that uses the
# demonstration program directory (declared by its folder, DEMO_DIR of
# cs_test_folder): the setup test that builds the directory, and the builder
# that test runs.
function(cs_demo_dir_user target name demo_users out_properties)
  if(name IN_LIST demo_users)
    add_dependencies(${target} progdir-builder)
    set(${out_properties} FIXTURES_REQUIRED demo_progdir PARENT_SCOPE)
  else()
    set(${out_properties} "" PARENT_SCOPE)
  endif()
endfunction()

# Test programs of one test folder; support_*.cpp files of the folder are
# linked into each of them.
#   test_*.cpp: GoogleTest programs (engine and other non-visual code)
#   form_*.cpp: Qt Test programs (forms), run on the offscreen platform
# DEMO_DIR names (without ".cpp") the programs that use the demonstration
# program directory, directly or through a fixture: ctest builds it before
# them, also when only one of them is picked with -R.
function(cs_test_folder)
  cmake_parse_arguments(ARG "" "" "LIBS;DEMO_DIR" ${ARGN})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  foreach(_d ${ARG_DEMO_DIR})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_d}.cpp)
      message(FATAL_ERROR "DEMO_DIR of tests/${_folder}: there is no test program ${_d}.cpp")
    endif()
  endforeach()
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support_*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/support_*.h)
  file(GLOB _gtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(_t ${_gtests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_target ${_folder}_${_n})
    add_executable(${_target} ${_t} ${_support})
    cs_use_built_xlsreader(${_target})
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} cs_testsupport GTest::gtest GTest::gtest_main)
    cs_demo_dir_user(${_target} ${_n} "${ARG_DEMO_DIR}" _demo)
    gtest_discover_tests(${_target}
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${_folder} ${_demo})
  endforeach()
  file(GLOB _qtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/form_*.cpp)
  foreach(_t ${_qtests})
    get_filename_component(_n ${_t} NAME_WE)
    set(_target ${_folder}_${_n})
    add_executable(${_target} ${_t} ${_support})
    cs_use_built_xlsreader(${_target})
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} cs_testsupport Qt6::Test)
    add_test(NAME ${_target} COMMAND ${_target})
    cs_demo_dir_user(${_target} ${_n} "${ARG_DEMO_DIR}" _demo)
    set_tests_properties(${_target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${_folder} TIMEOUT 300 ${_demo})
  endforeach()
endfunction()
