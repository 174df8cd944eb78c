# The tests of a Linux cross build (the ARM programs): GoogleTest built from
# Debian's sources (package googletest) with the cross compiler, since
# libgtest-dev holds the build machine's library only; every test program,
# and every program the end-to-end tests start, runs under the toolchain's
# emulator (qemu-user).
set(MORALFIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
if(NOT EXISTS ${MORALFIX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(STATUS "GoogleTest sources not found: the tests are not built (apt-get install googletest)")
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MORALFIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: its warnings are not ours to fix.
target_compile_options(gtest PRIVATE -w)
target_compile_options(gtest_main PRIVATE -w)
# (GoogleTest names them GTest::gtest and GTest::gtest_main itself.)
set(GTest_FOUND TRUE)

# Listed when ctest runs, so that building needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# The end-to-end tests start the programs through the emulator too: the
# build machine's kernel cannot run them itself.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  add_compile_definitions(MORALFIX_TEST_EMULATOR="${emulator}")
endif()
