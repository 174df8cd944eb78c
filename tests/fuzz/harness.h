// What the fuzz programs share: a scratch game directory, and the end of
// the program turned into an exception so that one input's end is not the
// fuzzer's.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/runtime/run_time.h"

struct ProgramEnded {
  uint8_t Status;
  bool Error;
};

inline void ThrowProgramEnded() { throw ProgramEnded{ExitCode, ErrorPending}; }

// The first file handle that inputs may leave open when they end the run.
inline int FirstFreeHandle = -1;

inline void EnterScratchDirectory() {
  char dir[] = "/tmp/moralfix-fuzz-XXXXXX";
  if (mkdtemp(dir) == nullptr) abort();
  std::filesystem::current_path(dir);
  FirstFreeHandle = dup(0);
  close(FirstFreeHandle);
}

inline void WriteFile(const char* name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs one step of the program; returns how it ended the program, if it did.
template <typename Step>
bool RunEndingAllowed(Step step, ProgramEnded& ended) {
  ExitHook = ThrowProgramEnded;
  try {
    step();
  } catch (const ProgramEnded& e) {
    ended = e;
    // A run that ends closes its files with the process; here they must be
    // closed by hand.
    for (int fd = FirstFreeHandle; fd < FirstFreeHandle + 16; ++fd) close(fd);
    return true;
  }
  ExitHook = nullptr;
  return false;
}
