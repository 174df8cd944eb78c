# The host-contract suite and the tests of the Windows host layer, built with
# GoogleTest from Debian's sources for the cross compiler and run
# under wine. The end-to-end suite runs from a native build against the
# Windows programs (scripts/test-windows.sh).
set(MORALFIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
if(NOT EXISTS ${MORALFIX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources are needed for the Windows tests: apt-get install googletest, "
                      "or configure with -DBUILD_TESTING=OFF to build the programs alone")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MORALFIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: its warnings are not ours to fix.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
include(GoogleTest)

find_program(MORALFIX_WINE wine)

set(WIN32_TEST_SOURCES
  unit/host_files_test.cpp
  unit/win32_dir_search_test.cpp
  unit/win32_files_test.cpp
  unit/win32_process_test.cpp
  support/temp_dir.cpp)
add_executable(unit_tests ${WIN32_TEST_SOURCES})
target_include_directories(unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(unit_tests PRIVATE modules gtest gtest_main)
if(MORALFIX_WINE)
  set_target_properties(unit_tests PROPERTIES CROSSCOMPILING_EMULATOR ${MORALFIX_WINE})
endif()
# Listed when ctest runs, so that building needs no wine.
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
