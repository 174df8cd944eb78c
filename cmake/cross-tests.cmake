# The tests of a Linux cross build (the ARM programs), with GoogleTest built
# for the target; every test program, and every program the end-to-end tests
# start, runs under the toolchain's emulator (qemu-user).
include(${CMAKE_CURRENT_LIST_DIR}/googletest-source.cmake)
set(GTest_FOUND TRUE)

# Listed when ctest runs, so that building needs no emulator.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# The end-to-end tests start the programs through the emulator too: the
# build machine's kernel cannot run them itself.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
  add_compile_definitions(MORALFIX_TEST_EMULATOR="${emulator}")
endif()
