# The unit tests of the Windows host layer (tests/unit/win32_*_test.cpp),
# built with GoogleTest from Debian's sources for the cross compiler and run
# under wine. The end-to-end suite runs from a native build against the
# Windows programs (scripts/test-windows.sh).
set(MORALFIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
if(NOT EXISTS ${MORALFIX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(STATUS "GoogleTest sources not found: the Windows tests are not built (apt-get install googletest)")
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MORALFIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: its warnings are not ours to fix.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
include(GoogleTest)

find_program(MORALFIX_WINE wine)

file(GLOB WIN32_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/win32_*.cpp)
add_executable(unit_tests ${WIN32_TEST_SOURCES})
target_include_directories(unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(unit_tests PRIVATE modules gtest gtest_main)
if(MORALFIX_WINE)
  set_target_properties(unit_tests PROPERTIES CROSSCOMPILING_EMULATOR ${MORALFIX_WINE})
endif()
# Listed when ctest runs, so that building needs no wine.
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
