#include "platform/runtime/run_time.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"

ExitRoutine ExitHook;
uint8_t ExitCode;
bool ErrorPending;
bool ShowErrorLine = true;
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
    "platform/runtime/run_time.cpp",
    "platform/runtime/files.cpp",
    "platform/runtime/text_file.cpp",
    "platform/runtime/console.cpp",
    "tests/tools/startup_state.cpp",
    "tests/tools/state_dump.cpp",
    "platform/runtime/start.cpp",
    "platform/runtime/command_line.cpp",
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

std::string WhatFailed;

// The DOS codes' own meaning, for an end that nothing explained.
std::string_view DosMeaning(uint8_t code) {
  std::string_view meaning = DosError::Meaning(code);
  return meaning.empty() ? "run-time error" : meaning;
}

// How many characters a byte takes in the line: 1, or 4 as \xNN.
std::size_t ShownWidth(char c) {
  auto byte = static_cast<uint8_t>(c);
  return byte >= 32 && byte < 127 ? 1 : 4;
}

// A name from a file, the command line or the host may hold any byte: the
// line stays one line of printable text, every control character, 127 and
// every byte above it written as \xNN. Backslashes stay, since DOS and
// Windows paths are made of them.
std::string Printable(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string printable;
  printable.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (ShownWidth(c) == 1) {
      printable += c;
    } else {
      printable += "\\x";
      printable += Hex[byte >> 4];
      printable += Hex[byte & 15];
    }
  }
  return printable;
}

// "moralfix: <game directory>: <what failed>: <why>[, working as <user>]
// (status N)": on a board of several games a cron mail says which game, and
// a root run that works as the game's owner says whose rights were refused.
// The program's own answers (help, version) work in no game directory and
// leave it out.
std::string LineOfEnd(uint8_t status, std::string_view whatFailed, bool inGameDirectory) {
  std::string what;
  if (inGameDirectory) {
    what = ShortenedName(Host::Vfs->CurrentDirectoryName());
    what += ": ";
  }
  if (!whatFailed.empty()) {
    what += whatFailed;
  } else {
    what += "run-time error ";
    char code[4];
    std::snprintf(code, sizeof code, "%03u", static_cast<unsigned>(status));
    what += code;
    what += ": ";
    what += DosMeaning(status);
  }
  if (std::string user = Host::Vfs->WorkingAs(); !user.empty()) {
    what += ", working as ";
    what += user;
  }
  // The journal files a line that starts with <3> as an error.
  std::string text = Host::Vfs->StandardErrorIsJournal() ? "<3>moralfix: " : "moralfix: ";
  text += Printable(what);
  text += " (status " + std::to_string(status) + ")";
  text += Host::LineEnd;
  return text;
}

void SayHowItEnded(uint8_t status, bool inGameDirectory = true) {
  Host::Vfs->WriteStandardError(LineOfEnd(status, WhatFailed, inGameDirectory));
}

// Room on the heap set aside at the start and given back when the heap is
// exhausted, for a look's report.
constexpr std::size_t HeapReserveSize = 32 * 1024;
char* HeapReserve;
bool HeapExhausted;
constexpr std::string_view HeapWhat = "allocate memory: the heap is exhausted";

// What an end for an exhausted heap writes, made while there was room: the
// line that says what failed, and for a look its report and the host that
// stands behind it.
std::string HeapLine;
const Host::Services* HeapEndHost;
std::string_view HeapEndOutput;
bool LookReports;

// A line made on the stack, its line end after it: its length.
template <std::size_t N>
std::size_t EndLine(char (&line)[N], int written) {
  std::size_t size = written < 0 ? 0 : static_cast<std::size_t>(written);
  if (size >= N) size = N - 1;
  for (char c : Host::LineEnd)
    if (size + 1 < N) line[size++] = c;
  return size;
}

// The run-time error line, made on the stack.
std::size_t FormatErrorLine(char (&line)[64]) {
  return EndLine(line,
                 std::snprintf(line, sizeof line, "Runtime error %03u at %04X:%04X.", static_cast<unsigned>(ExitCode),
                               static_cast<unsigned>(ErrorAt.File), static_cast<unsigned>(ErrorAt.Line)));
}

// Exit routines run in the reverse order of their installation: each one
// puts back the routine it found in the slot.
void RunExitRoutines() {
  while (ExitHook != nullptr) {
    ExitRoutine routine = ExitHook;
    ExitHook = nullptr;
    routine();
  }
}

// The end of a program whose heap is exhausted, which allocates nothing: the
// exit routines, the replacement's new file removed, then the lines made
// beforehand; 203 through the host itself (behind a look: its report is the
// line made for it).
[[noreturn]] void EndWithoutHeap(Place where = Place::current()) {
  // A host call that fails on the way makes its reason on the heap: the
  // process ends there.
  static bool ending;
  const Host::Services& host = HeapEndHost != nullptr ? *HeapEndHost : *Host::Vfs;
  if (ending) host.ExitProcess(HeapExhaustedCode);
  ending = true;
  ExitCode = HeapExhaustedCode;
  ErrorPending = true;
  ErrorAt = PlaceOf(where);
  RunExitRoutines();
  host.AbandonReplacement();
  if (!HeapEndOutput.empty() && host.WriteStandardOutput(HeapEndOutput.data(), HeapEndOutput.size()) == 0)
    static_cast<void>(host.WriteStandardOutput(Host::LineEnd.data(), Host::LineEnd.size()));
  static_cast<void>(host.CloseStandardOutput());
  // A look's report names no place in the program.
  if (HeapEndHost == nullptr) {
    char line[64];
    host.WriteStandardError(std::string_view(line, FormatErrorLine(line)));
  }
  // Before the first line is made the program is in no game directory yet.
  if (HeapLine.empty()) {
    char line[80];
    host.WriteStandardError(
        std::string_view(line, EndLine(line, std::snprintf(line, sizeof line, "moralfix: %.*s (status 203)",
                                                           static_cast<int>(HeapWhat.size()), HeapWhat.data()))));
  } else {
    host.WriteStandardError(HeapLine);
  }
  host.ExitProcess(HeapExhaustedCode);
  std::abort();
}

// The C++ heap's handler for an allocation that cannot be had: the run ends
// with 203 (DOS's heap exhausted), its error line and its line, through the
// end sequence, without another allocation. A look reports from the room
// that the reserve leaves, and where even that is not had, ends as a run.
void OnHeapExhausted() {
  bool again = HeapExhausted;
  HeapExhausted = true;
  delete[] HeapReserve;
  HeapReserve = nullptr;
  if (!LookReports || again) EndWithoutHeap();
  SayWhatFailed(HeapWhat);
  RunError(HeapExhaustedCode);
}

[[noreturn]] void EndProgram() {
  RunExitRoutines();
  // A replacement cut short leaves no new file behind.
  Host::Vfs->AbandonReplacement();
  // Output is written at every console write; closing still tells of a
  // write that failed late.
  if (HostResult code = Host::Vfs->CloseStandardOutput(); code != 0 && ExitCode == 0) {
    SayWhatFailed("close standard output", code.FullReason());
    ExitCode = code;
    ErrorPending = true;
    ErrorAt = PlaceOf(Place::current());
  }
  // The signal handlers (the DOS vectors that the run time took over) end
  // with the process: there is nothing to put back.
  if (ErrorPending && ShowErrorLine) {
    char line[64];
    Host::Vfs->WriteStandardError(std::string_view(line, FormatErrorLine(line)));
  }
  if (ExitCode != 0) SayHowItEnded(ExitCode);
  Host::EndProcess(ExitCode);
}

}  // namespace

void SayWhatFailed(std::string_view what, std::string_view why) {
  WhatFailed.assign(what);
  if (!why.empty()) {
    WhatFailed += ": ";
    WhatFailed += why;
  }
}

std::string ShortenedName(std::string_view name) {
  std::size_t width = 0;
  for (char c : name) width += ShownWidth(c);
  if (width <= LongestShownName) return std::string(name);
  // Whole bytes from each end, so that no \xNN is split.
  constexpr std::size_t Half = (LongestShownName - (sizeof NameCut - 1)) / 2;
  std::size_t front = 0;
  for (std::size_t shown = 0; shown + ShownWidth(name[front]) <= Half; ++front) shown += ShownWidth(name[front]);
  std::size_t back = name.size();
  for (std::size_t shown = 0; shown + ShownWidth(name[back - 1]) <= Half; --back) shown += ShownWidth(name[back - 1]);
  std::string shortened(name.substr(0, front));
  shortened += NameCut;
  shortened += name.substr(back);
  return shortened;
}

void WriteFailureLine(uint8_t status) { SayHowItEnded(status); }

void WriteAnswerFailureLine(uint8_t status, std::string_view what, std::string_view why) {
  SayWhatFailed(what, why);
  SayHowItEnded(status, false);
}

void TakeOverHeapExhaustion() {
  std::set_new_handler(OnHeapExhausted);
  WhatFailed.reserve(HeapWhat.size());
}

void SetAsideHeapReserves() {
  std::string line = LineOfEnd(HeapExhaustedCode, HeapWhat, true);
  HeapLine.swap(line);
  // A reserve that cannot be had is a heap exhausted at the start.
  if (HeapReserve == nullptr) HeapReserve = new char[HeapReserveSize];
}

void PrepareHeapExhaustedLook(const Host::Services& host, std::string_view output, bool reports) {
  HeapEndOutput = output;
  HeapEndHost = &host;
  LookReports = reports;
}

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
