// The file numbers of the error line are pinned: a sysop who reports
// "Runtime error 005 at 0004:0014." names a file by its number, so a number
// never moves, and a new source file is numbered by decision, not by a
// fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "platform/runtime/run_time.h"

namespace {

// Every source of the programs, from the build's own lists.
constexpr std::string_view ProgramSources[] = {
#include "program_sources.inc"
};

struct Numbered {
  std::string_view File;
  uint16_t Number;
};

constexpr Numbered NumberedSources[] = {
    {"fixer/main.cpp", 1},
    {"fixer/startup.cpp", 2},
    {"fixer/morale_run.cpp", 3},
    {"gamedata/planet_file.cpp", 4},
    {"gamedata/game_data.cpp", 5},
    {"gamedata/game_config.cpp", 6},
    {"gamedata/update_state.cpp", 7},
    {"door/session.cpp", 8},
    {"door/debug_log.cpp", 9},
    {"util/strings.cpp", 10},
    {"util/file_query.cpp", 11},
    {"util/beep.cpp", 12},
    {"calendar/calendar.cpp", 13},
    {"machine/display_probe.cpp", 14},
    {"machine/multitasker.cpp", 15},
    {"machine/comm_port.cpp", 16},
    {"machine/transfer.cpp", 17},
    {"platform/runtime/run_time.cpp", 18},
    {"platform/runtime/files.cpp", 19},
    {"platform/runtime/text_file.cpp", 20},
    {"platform/runtime/console.cpp", 21},
    {"tests/tools/startup_state.cpp", 22},
    {"tests/tools/state_dump.cpp", 23},
    {"platform/runtime/start.cpp", 24},
    {"platform/runtime/command_line.cpp", 25},
};

// Sources that never name themselves in an error line: they make no call
// that may end the program with their own place, or pass on their caller's.
constexpr std::string_view UnnumberedSources[] = {
    "fixer/usage.cpp",
    "fixer/program.cpp",
    "platform/runtime/clock.cpp",
    "platform/runtime/dir_search.cpp",
    "platform/host/host_common.cpp",
    "platform/host/native.cpp",
    "platform/overlay/overlay.cpp",
    "platform/overlay/room.cpp",
    "fixer/check.cpp",
    "platform/runtime/number.cpp",
    "machine/pc.cpp",
    "platform/runtime/random.cpp",
    "platform/runtime/speaker.cpp",
    "platform/host/linux/dos_error.cpp",
    "platform/host/linux/host_calls.cpp",
    "platform/host/linux/host_dir.cpp",
    "platform/host/linux/host_dir_reader.cpp",
    "platform/host/linux/host_files.cpp",
    "platform/host/linux/host_links.cpp",
    "platform/host/linux/host_lock.cpp",
    "platform/host/linux/host_modes.cpp",
    "platform/host/linux/host_names.cpp",
    "platform/host/linux/host_owner.cpp",
    "platform/host/linux/host_process.cpp",
    "platform/host/linux/host_replace.cpp",
    "platform/host/win32/command_tail.cpp",
    "platform/host/win32/dos_error.cpp",
    "platform/host/win32/host_calls.cpp",
    "platform/host/win32/host_dir.cpp",
    "platform/host/win32/host_files.cpp",
    "platform/host/win32/host_folder.cpp",
    "platform/host/win32/host_lock.cpp",
    "platform/host/win32/host_names.cpp",
    "platform/host/win32/host_process.cpp",
    "platform/host/win32/host_replace.cpp",
    "tests/tools/state_dump_door.cpp",
    "tests/tools/state_dump_gamedata.cpp",
    "tests/tools/state_dump_machine.cpp",
};

TEST(SourceNumbers, EveryNumberStaysWhereItWas) {
  for (const Numbered& n : NumberedSources) {
    EXPECT_EQ(SourceFileNumber(n.File), n.Number) << n.File;
    // The compilers name a file by the path they were given.
    EXPECT_EQ(SourceFileNumber("/home/sysop/moralfix/" + std::string(n.File)), n.Number) << n.File;
  }
}

TEST(SourceNumbers, EverySourceOfTheBuildIsNumberedOrKnownToNeedNone) {
  std::set<std::string_view> known;
  for (const Numbered& n : NumberedSources) known.insert(n.File);
  for (std::string_view file : UnnumberedSources) {
    known.insert(file);
    EXPECT_GE(SourceFileNumber(file), 0x8000) << file << " is numbered: move it to the numbered list";
  }
  for (std::string_view file : ProgramSources)
    EXPECT_TRUE(known.count(file) == 1) << file << " is new: number it at the end of the list in "
                                        << "platform/runtime/run_time.cpp and here, or list it as needing no number";
}

TEST(SourceNumbers, AFileOutsideTheListGetsANumberWithTheHighBitSet) {
  EXPECT_GE(SourceFileNumber("elsewhere/new_module.cpp"), 0x8000);
  EXPECT_EQ(PlaceOf(Place{"door/session.cpp", 0x41}).File, 8);
  EXPECT_EQ(PlaceOf(Place{"door/session.cpp", 0x41}).Line, 0x41);
}

}  // namespace
