// Runs a built program in a directory and collects what it did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct RunResult {
  int Status = -1;  // exit status, or 128 + signal when killed
  std::string Out;  // standard output
  std::string Err;  // standard error
  // How long the program ran on after the signal of RunOptions, in
  // milliseconds; -1 when none was sent.
  int64_t MsAfterSignal = -1;
};

struct RunOptions {
  // When set, standard output goes to this file instead of a pipe
  // (/dev/full for a full device).
  std::string StdoutPath;
  // When set, standard output is a pipe that nobody reads: closed at the
  // other end before the program starts.
  bool StdoutBrokenPipe = false;
  // Standard error goes where standard output goes (2>&1).
  bool StderrToStdout = false;
  // Standard output closed (>&-), standard error closed (2>&-).
  bool StdoutClosed = false;
  bool StderrClosed = false;
  // When set (>= 0), the program runs as this user and group with these
  // other groups; the test must run as root. That user starts a copy of the
  // program kept in a temporary directory that every user may reach (the
  // build directory may be closed to others), so the program sees that
  // copy's path as its own; the user enters the working directory itself.
  // A run that cannot be set up so throws, or ends with a status of 120 to
  // 127 and says on standard error what failed.
  int Uid = -1;
  int Gid = -1;
  std::vector<unsigned> Groups;
  // JOURNAL_STREAM, as systemd sets it for a service whose output goes to
  // the journal: naming the program's standard error ("DEVICE:INODE"), or
  // another stream, or not set at all (as the tests' own environment has it).
  enum class Journal : uint8_t { None, StandardError, Other };
  Journal JournalStream = Journal::None;
  // Signal sent to the program after this many milliseconds (0: none), or
  // once SignalWhen, asked every few milliseconds with the program's process
  // id and its output so far, first says true.
  int SignalAfterMs = 0;
  std::function<bool(int pid, const std::string& out)> SignalWhen;
  int Signal = 0;
  // A bound on the run: killed (SIGKILL, status 137) when it has not ended
  // this many milliseconds after its start (0: no bound).
  int KillAfterMs = 0;
  // The largest file the program may write (RLIMIT_FSIZE), in bytes (none:
  // no limit); a write past it fails (EFBIG) instead of raising SIGXFSZ, which
  // the program starts with ignored, unless KeepFileSizeSignal leaves it at
  // the system's default (the program's own handling under test).
  std::optional<int64_t> FileSizeLimit;
  bool KeepFileSizeSignal = false;
  // Limits set in the child before the program starts (0: the test's own):
  // the stack (RLIMIT_STACK; for a program run by an emulator, the guest's
  // stack as qemu takes it, QEMU_STACK_SIZE, since the emulator needs a
  // stack of its own), the address space (RLIMIT_AS) and the CPU time
  // (RLIMIT_CPU: SIGXCPU at that many seconds, SIGKILL 5 s later).
  int64_t StackLimit = 0;
  int64_t AddressSpaceLimit = 0;
  int CpuSecondsLimit = 0;
  // Signals the program starts with ignored (as nohup leaves SIGHUP, and a
  // shell without job control SIGINT for a background job); every signal
  // that ends a run as a break starts at the system's default otherwise,
  // whatever the test process inherited.
  std::vector<int> IgnoredSignals;
  // Signals the program starts with blocked (the signal mask is inherited
  // across exec, as from a wrapper that blocks signals around its fork).
  std::vector<int> BlockedSignals;
  // Called once the signal above is sent (to let go of a lock the run waits
  // for, say).
  std::function<void()> AfterSignal;
  // The most files the program may have open at once (RLIMIT_NOFILE; 0: the
  // tests' own limit).
  int OpenFileLimit = 0;
};

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::filesystem::path& workingDir, const RunOptions& options = {});

// In a child process: becomes the program with the arguments, a Windows
// program through the runner; every signal that ends a run as a break at
// the system's default, but those given, which are ignored; the address
// space limited (RLIMIT_AS, bytes) at the last moment when one is given.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args,
                              const std::vector<int>& ignoredSignals = {}, int64_t addressSpaceLimit = 0);
// True when the program runs through a runner or an emulator (wine, qemu),
// whose own process takes the limits that RunOptions sets.
bool RunByAnother(const std::string& program);
// The program's own full path as it sees it: a Windows program under wine
// finds the root of the file system as drive Z:.
std::string ProgramPathAsSeen(const std::string& program);
// A directory's full path as the program sees it (under wine, on drive Z:).
std::string DirectoryAsSeen(const std::string& program, const std::filesystem::path& dir);
// What the program wrote, with a Windows program's "\r\n" line ends given
// as "\n".
std::string AsTested(const std::string& program, std::string output);
// The text as the program writes it: for a Windows program, each "\n" as
// "\r\n".
std::string AsWritten(const std::string& program, const std::string& text);
// True when wine would put one of the arguments in quotes as it makes the
// Windows command line (a space, a tab, or nothing in it): the program sees
// the quotes, since DOS had none and the tail is kept as it is.
bool QuotedUnderWine(const std::vector<std::string>& args);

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

// Whether the fault sweeps of this kind run in this build: MORALFIX_FAULT_SWEEPS
// lists the kinds to run, separated by commas ("fail", "kill", "world" for a
// world changed between a check and its use, "short" for partial results and
// interrupted calls); unset or empty, every kind runs. A sweep of a kind left
// out skips, saying so.
bool FaultSweepSelected(const char* kind);
