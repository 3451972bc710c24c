# One test executable per *Test.cpp of the calling folder, linked with LIBS.
# Usage in tests/<folder>/CMakeLists.txt:
#   quorin_test_folder(PREFIX rtl LIBS qrtl)
function(quorin_test_folder)
  cmake_parse_arguments(A "" "PREFIX" "LIBS;DEPENDS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Helper*.cpp)
  foreach(t ${tests})
    get_filename_component(n ${t} NAME_WE)
    quorin_test(${A_PREFIX}_${n} SOURCES ${t} ${helpers} LIBS ${A_LIBS} DEPENDS ${A_DEPENDS})
  endforeach()
endfunction()
