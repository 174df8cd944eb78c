# What the toolchain files of the Linux cross builds share: Debian's cross
# compiler for MORALFIX_CROSS_TRIPLET, its libraries only, static programs,
# and qemu-user (MORALFIX_QEMU, emulating MORALFIX_QEMU_CPU) to run the tests
# on the build machine.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${MORALFIX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${MORALFIX_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${MORALFIX_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The emulator runs the target's programs for ctest (and the test discovery);
# without it the programs are built all the same.
find_program(MORALFIX_QEMU_EXECUTABLE ${MORALFIX_QEMU})
if(MORALFIX_QEMU_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MORALFIX_QEMU_EXECUTABLE} -cpu ${MORALFIX_QEMU_CPU})
endif()
