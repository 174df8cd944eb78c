#include "platform/runtime/command_line.h"

#include <vector>

#include "platform/host/host.h"
#include "platform/runtime/run_time.h"

namespace {
std::string ProgramName;
// Argument 0 is found on the first call that asks for it (only debug mode
// does): the host's look-up costs a system call.
const char* ProgramArgument;
bool ProgramNameKnown;
std::vector<std::string> Arguments;
// The arguments taken from the front of the command line: -C and its DIR.
int ArgumentsTaken;
}  // namespace

void TakeDirectoryArguments(int argc, char** argv) {
  ArgumentsTaken = 0;
  if (argc < 3 || std::string_view(argv[1]) != "-C") return;
  // On Windows the tail is as typed: "-C" in quotes is no -C.
  std::string tail = Host::Vfs->CommandTail(argc, argv, 0);
  if (tail.size() > 2 && tail.compare(0, 2, "-C") == 0 && static_cast<uint8_t>(tail[2]) <= 32) ArgumentsTaken = 2;
}

std::string HostCommandTail(int argc, char** argv) { return Host::Vfs->CommandTail(argc, argv, ArgumentsTaken); }

void EnterAskedDirectory(int argc, char** argv) {
  if (ArgumentsTaken == 0) return;
  // The program's own path first, where it may depend on where it started.
  ProgramName = Host::Vfs->ProgramPath(argc > 0 ? argv[0] : nullptr);
  ProgramNameKnown = true;
  Host::NoteHostFile({});
  if (uint8_t code = Host::Vfs->EnterDirectory(argv[2]); code != 0) {
    // The directory as the host took it, where the arguments could not hold
    // its name (Windows' ANSI ones).
    const std::string& taken = Host::LastFailure.HostFile;
    SayWhatFailed("enter the game directory " + ShortenedName(taken.empty() ? argv[2] : taken),
                  Host::LastFailure.Reason);
    RunError(code);
  }
}

void SetCommandTail(std::string_view tail, std::string_view programPath) {
  ProgramName.assign(programPath);
  ProgramNameKnown = true;
  Arguments.clear();
  tail = tail.substr(0, MaxCommandTail);
  std::size_t i = 0;
  while (i < tail.size()) {
    // Every character from 0 to 32 separates arguments; there is no quoting.
    while (i < tail.size() && static_cast<uint8_t>(tail[i]) <= 32) ++i;
    std::size_t start = i;
    while (i < tail.size() && static_cast<uint8_t>(tail[i]) > 32) ++i;
    if (i > start) Arguments.emplace_back(tail.substr(start, i - start));
  }
}

void SetCommandLine(int argc, char** argv) {
  // A path found before the directory was entered holds.
  bool known = ProgramNameKnown && ArgumentsTaken > 0;
  std::string name = ProgramName;
  SetCommandTail(HostCommandTail(argc, argv), name);
  ProgramArgument = argc > 0 ? argv[0] : nullptr;
  ProgramNameKnown = known;
}

int ParamCount() { return static_cast<int>(Arguments.size()); }

String ParamStr(int n) {
  if (n == 0) {
    if (!ProgramNameKnown) {
      ProgramName = Host::Vfs->ProgramPath(ProgramArgument);
      ProgramNameKnown = true;
    }
    return std::string_view(ProgramName);
  }
  if (n < 1 || n > ParamCount()) return {};
  return std::string_view(Arguments[static_cast<std::size_t>(n - 1)]);
}
