#include "platform/run_time.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host.h"

ExitRoutine ExitHook;
uint8_t ExitCode;
bool ErrorPending;
ErrorPlace ErrorAt;

namespace {

// The source files of the program, numbered for the error line; a new file
// that names itself in an error place goes at the end, so that the numbers
// that sysops have seen keep their meaning.
constexpr std::string_view SourceFiles[] = {
    "",
    "fixer/main.cpp",
    "fixer/startup.cpp",
    "fixer/morale_run.cpp",
    "gamedata/planet_file.cpp",
    "gamedata/game_data.cpp",
    "gamedata/game_config.cpp",
    "gamedata/update_state.cpp",
    "door/session.cpp",
    "door/debug_log.cpp",
    "util/strings.cpp",
    "util/file_query.cpp",
    "util/beep.cpp",
    "calendar/calendar.cpp",
    "machine/display_probe.cpp",
    "machine/multitasker.cpp",
    "machine/comm_port.cpp",
    "machine/transfer.cpp",
    "platform/run_time.cpp",
    "platform/files.cpp",
    "platform/text_file.cpp",
    "platform/console.cpp",
    "tests/tools/startup_state.cpp",
    "tests/tools/state_dump.cpp",
};

bool EndsWithFile(std::string_view path, std::string_view file) {
  if (path.size() < file.size() || path.substr(path.size() - file.size()) != file) return false;
  return path.size() == file.size() || path[path.size() - file.size() - 1] == '/' ||
         path[path.size() - file.size() - 1] == '\\';
}

}  // namespace

uint16_t SourceFileNumber(std::string_view path) {
  for (uint16_t i = 1; i < std::size(SourceFiles); ++i)
    if (EndsWithFile(path, SourceFiles[i])) return i;
  uint32_t hash = 2166136261u;
  for (char c : path) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return static_cast<uint16_t>(0x8000 | (hash & 0x7FFF));
}

namespace {

[[noreturn]] void EndProgram() {
  // Exit routines run in the reverse order of their installation: each one
  // puts back the routine it found in the slot.
  while (ExitHook != nullptr) {
    ExitRoutine routine = ExitHook;
    ExitHook = nullptr;
    routine();
  }
  // Output is written at every console write; closing still tells of a
  // write that failed late.
  if (uint8_t code = Host::CloseStandardOutput(); code != 0 && ExitCode == 0) {
    ExitCode = code;
    ErrorPending = true;
    ErrorAt = PlaceOf(Place::current());
  }
  Host::RestoreBreakHandlers();
  if (ErrorPending) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(ExitCode),
                          static_cast<unsigned>(ErrorAt.File), static_cast<unsigned>(ErrorAt.Line));
    std::string text(line, static_cast<std::size_t>(n));
    text += Host::LineEnd;
    Host::WriteStandardError(text);
  }
  Host::ExitProcess(ExitCode);
}

}  // namespace

ErrorPlace PlaceOf(const Place& where) {
  return {SourceFileNumber(where.file_name()), static_cast<uint16_t>(where.line())};
}

void Halt(uint8_t status) {
  ExitCode = status;
  ErrorPending = false;
  EndProgram();
}

void RunError(uint8_t code, Place where) {
  ExitCode = code;
  ErrorPending = true;
  ErrorAt = PlaceOf(where);
  EndProgram();
}
