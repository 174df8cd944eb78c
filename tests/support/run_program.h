// Runs a built program in a directory and collects what it did.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct RunResult {
  int Status = -1;  // exit status, or 128 + signal when killed
  std::string Out;  // standard output
  std::string Err;  // standard error
};

struct RunOptions {
  // When set, standard output goes to this file instead of a pipe
  // (/dev/full for a full device).
  std::string StdoutPath;
  // When set, standard output is a pipe that nobody reads: closed at the
  // other end before the program starts.
  bool StdoutBrokenPipe = false;
  // Signal sent to the program after this many milliseconds (0: none).
  int SignalAfterMs = 0;
  int Signal = 0;
};

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDir, const RunOptions& options = {});

// The programs under test: the ones built beside the tests, or the ones that
// the environment names in MORALFIX_PATH and STARTUP_STATE_PATH (the Windows
// build, run through the command in MORALFIX_TEST_RUNNER, such as wine).
std::string ProgramUnderTest(const char* variable, const char* built);
inline const std::string MoralfixPath = ProgramUnderTest("MORALFIX_PATH", MORALFIX_PATH);
inline const std::string StartupStatePath = ProgramUnderTest("STARTUP_STATE_PATH", STARTUP_STATE_PATH);

// True when the programs under test are Windows programs. Their lines end in
// "\r\n", which RunProgram gives back as "\n" so that every test compares
// the same text; a test that cannot hold for them skips with its reason.
bool WindowsPrograms();
