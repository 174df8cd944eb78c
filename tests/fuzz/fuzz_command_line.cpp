// The door switches on any command tail: splitting never yields more than the
// tail holds, and reading the switches never ends the run.
#include <filesystem>
#include <string>

#include "door/session.h"
#include "fuzz/harness.h"
#include "platform/runtime/command_line.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterScratchDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view tail(reinterpret_cast<const char*>(data), size);
  SetCommandTail(tail, "/usr/local/bin/moralfix");
  std::size_t characters = 0;
  for (int i = 1; i <= ParamCount(); ++i) {
    String arg = ParamStr(i);
    if (arg.empty()) abort();
    for (char c : arg.View())
      if (static_cast<uint8_t>(c) <= 32) abort();
    characters += arg.size() + 1;
  }
  if (characters > MaxCommandTail + 1) abort();
  ProgramEnded ended{};
  if (RunEndingAllowed(StartDoorSession, ended)) abort();
  std::filesystem::remove("DEBUG.LOG");
  return 0;
}
