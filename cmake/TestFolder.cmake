# One test executable per *Test.cpp of the calling folder, linked with LIBS.
# Files named *Helper*.cpp are compiled once for the folder and linked into
# each of its tests.
# Usage in tests/<folder>/CMakeLists.txt:
#   quorin_test_folder(PREFIX rtl LIBS qrtl)
function(quorin_test_folder)
  cmake_parse_arguments(A "" "PREFIX" "LIBS;DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Helper*.cpp)
  set(helper_lib "")
  if(helpers)
    set(helper_lib ${A_PREFIX}_test_helpers)
    add_library(${helper_lib} OBJECT ${helpers})
    target_link_libraries(${helper_lib} PUBLIC ${A_LIBS} GTest::gtest GTest::gmock)
    quorin_test_definitions(${helper_lib})
  endif()
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    quorin_test(${A_PREFIX}_${n} SOURCES ${t} LIBS ${helper_lib} ${A_LIBS} DEPENDS ${A_DEPENDS})
  endforeach()
endfunction()
