#include "platform/runtime/command_line.h"

#include <vector>

#include "platform/host/host.h"

namespace {
std::string ProgramName;
// Argument 0 is found on the first call that asks for it (only debug mode
// does): the host's look-up costs a system call.
const char* ProgramArgument;
bool ProgramNameKnown;
std::vector<std::string> Arguments;
}  // namespace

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
  SetCommandTail(Host::Vfs->CommandTail(argc, argv), {});
  ProgramArgument = argc > 0 ? argv[0] : nullptr;
  ProgramNameKnown = false;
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
