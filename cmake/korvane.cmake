# korvane_add_library(NAME SOURCES ... [LIBS ...])
# One static library per folder; include paths start at the project root.
function(korvane_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# korvane_add_test(NAME SOURCES ... [LIBS ...])
# One test executable per area, run by CTest on the offscreen platform.
function(korvane_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE korvane_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR};KORVANE_BINARY_DIR=${PROJECT_BINARY_DIR}"
    TIMEOUT 600)
  if(KORVANE_SANITIZER_ENV)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${KORVANE_SANITIZER_ENV})
  endif()
endfunction()

# Under KORVANE_SANITIZE every finding ends the test with a report; the leak
# checker skips the few allocations that system libraries keep for the life
# of the process.
if(KORVANE_SANITIZE)
  set(KORVANE_SANITIZER_ENV
    "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
else()
  set(KORVANE_SANITIZER_ENV "")
endif()
