# Helpers shared by every folder.
#
# Shapes of what we build:
#   quorin_static_library(name SOURCES ... [LIBS ...])
#       A static, position-independent library. Every plug-in links its own copy
#       of the runtime and framework, so each has its own singletons.
#   quorin_shared_library(name OUTPUT "File.dll" SOURCES ... [LIBS ...] [DIR dir])
#       A shared object named exactly as the original file, put into the System
#       folder (or DIR). Only the exported entry points are visible.
#   quorin_test(name SOURCES ... [LIBS ...])
#       A GoogleTest executable registered with CTest.

function(quorin_static_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

function(quorin_shared_library name)
  cmake_parse_arguments(A "" "OUTPUT;DIR" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  if(NOT A_DIR)
    set(A_DIR ${QUORIN_SYSTEM_DIR})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${A_OUTPUT}"
    NO_SONAME OFF
    LIBRARY_OUTPUT_DIRECTORY ${A_DIR})
  # The soname is the file name, so that a module can be found among the
  # loaded ones by its bare name.
  target_link_options(${name} PRIVATE "-Wl,-soname,${A_OUTPUT}" "-Wl,--no-undefined")
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${A_INCLUDES})
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
endfunction()

# The folders a test finds its inputs and the built plug-ins in.
function(quorin_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    QUORIN_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUORIN_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    # $QUORIN_REALDATA when set, else the shared folder beside the source tree.
    "QUORIN_REALDATA_DIR=(::getenv(\"QUORIN_REALDATA\") && *::getenv(\"QUORIN_REALDATA\") ? ::getenv(\"QUORIN_REALDATA\") : \"${CMAKE_SOURCE_DIR}/../shared/realdata\")"
    QUORIN_BINARY_DIR="${CMAKE_BINARY_DIR}"
    QUORIN_SYSTEM_DIR="${QUORIN_SYSTEM_DIR}")
endfunction()

# Every test program includes the test framework's headers, which take
# longer to read than most tests take to compile: they are precompiled once
# and shared by all test programs (same options as the tests themselves).
function(quorin_test_pch)
  if(TARGET quorin_test_pch)
    return()
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/quorin_test_pch.cpp "// precompiled test headers\n")
  add_executable(quorin_test_pch ${CMAKE_BINARY_DIR}/quorin_test_pch.cpp)
  target_compile_options(quorin_test_pch PRIVATE -O0 -g0)
  target_link_libraries(quorin_test_pch PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_precompile_headers(quorin_test_pch PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
    "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>")
endfunction()

function(quorin_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  quorin_test_pch()
  add_executable(${name} ${A_SOURCES})
  # Test programs run for seconds but are many: compiling them unoptimised
  # and without debug tables halves the build on a small machine.
  target_compile_options(${name} PRIVATE -O0 -g0)
  target_precompile_headers(${name} REUSE_FROM quorin_test_pch)
  # Helpers every test folder may use (header only).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  quorin_test_definitions(${name})
  if(A_DEPENDS)
    add_dependencies(${name} ${A_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  # Each test keeps its settings (registry store, options) in a folder of
  # its own, never in the user's home.
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "QUORIN_HOME=${CMAKE_BINARY_DIR}/test-home/${name};QUORIN_REALDATA_SKIPS=${CMAKE_BINARY_DIR}/realdata-skips.txt")
endfunction()
include(${CMAKE_CURRENT_LIST_DIR}/TestFolder.cmake)

# Runs a long test program as COUNT CTest tests, each a share of its tests
# (the test framework's own sharding), so that they run side by side.
function(quorin_test_shards name count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    if(i EQUAL 0)
      set(test ${name})
    else()
      set(test ${name}_${i})
      add_test(NAME ${test} COMMAND ${name})
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT 600
      ENVIRONMENT "QUORIN_HOME=${CMAKE_BINARY_DIR}/test-home/${test};QUORIN_REALDATA_SKIPS=${CMAKE_BINARY_DIR}/realdata-skips.txt;GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${i}")
  endforeach()
endfunction()

