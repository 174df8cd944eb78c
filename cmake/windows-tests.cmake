# The host-contract suite and the tests of the Windows host layer, built with
# GoogleTest for the target and run under wine. The end-to-end suite runs
# from a native build against the Windows programs (scripts/test-windows.sh),
# the fault runs against the Windows fault-run built here.
include(${CMAKE_CURRENT_LIST_DIR}/googletest-source.cmake)

include(GoogleTest)

find_program(MORALFIX_WINE wine)

set(WIN32_TEST_SOURCES
  unit/host_files_test.cpp
  unit/overlay_test.cpp
  unit/platform_text_file_test.cpp
  unit/win32_dir_search_test.cpp
  unit/win32_files_test.cpp
  unit/win32_lock_test.cpp
  unit/win32_process_test.cpp
  unit/win32_replace_length_test.cpp
  unit/win32_replace_test.cpp
  support/temp_dir.cpp)
add_executable(unit_tests ${WIN32_TEST_SOURCES})
target_include_directories(unit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(unit_tests PRIVATE modules gtest gtest_main)
target_compile_options(unit_tests PRIVATE ${TEST_PROGRAM_OPTIONS})
test_source_groups(unit_tests "unit/overlay_test.cpp unit/win32_dir_search_test.cpp unit/win32_files_test.cpp"
  "unit/win32_lock_test.cpp unit/win32_process_test.cpp unit/win32_replace_length_test.cpp")
if(MORALFIX_WINE)
  set_target_properties(unit_tests PROPERTIES CROSSCOMPILING_EMULATOR ${MORALFIX_WINE})
endif()
# Listed when ctest runs, so that building needs no wine.
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)

# moralfix with a fault put into one call of the Windows host's table, for
# the fault tests of the end-to-end suite (FAULT_RUN_PATH names it to them).
add_executable(fault-run tools/fault_run.cpp support/host_faults.cpp)
target_include_directories(fault-run PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(fault-run PRIVATE modules)
