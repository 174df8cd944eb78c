# GoogleTest for the tests of a cross build (Windows, ARM): built from
# Debian's sources (package googletest) with the cross compiler, since
# libgtest-dev holds the build machine's library only. GoogleTest names its
# targets GTest::gtest and GTest::gtest_main itself.
set(MORALFIX_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for the target")
if(NOT EXISTS ${MORALFIX_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources are needed for the tests of a cross build: apt-get install googletest, "
                      "or configure with -DBUILD_TESTING=OFF to build the programs alone")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${MORALFIX_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Not our code: its warnings are not ours to fix, and nobody steps through
# it in a debugger. Built lightly optimised and without debugging
# information, it builds in half the time, and the tests it runs take no
# longer: their time goes to the code under test.
target_compile_options(gtest PRIVATE -w -O1 -g0)
target_compile_options(gtest_main PRIVATE -w -O1 -g0)
