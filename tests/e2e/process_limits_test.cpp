// What a host does to the process rather than to its files: limits on the
// size of files, the CPU time, the stack and the address space, the signals
// that a job-control tool sends to end a job, signals that the starter
// ignored, a help text that cannot be written and a lock call cut short.
// Every end says why, with its status and its line, and leaves no
// temporary file; each row runs in a fresh game directory whose files are
// compared afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string FaultRunPath = ProgramUnderTest("FAULT_RUN_PATH", FAULT_RUN_PATH);

using Files = std::map<std::string, std::string>;

// Every file of the directory but DEBUG.LOG, whose lines carry the time.
Files FilesOf(const TempDir& dir) {
  Files files;
  for (const auto& entry : fs::directory_iterator(dir.Path)) {
    std::string name = entry.path().filename().string();
    if (name != "DEBUG.LOG") files[name] = dir.Read(name);
  }
  return files;
}

// The game's files after a clean run of the old game (every conversion).
const Files& CleanRunFiles() {
  static const Files files = [] {
    TempDir dir;
    LayOldGame(dir);
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return FilesOf(dir);
  }();
  return files;
}

// Nothing lost or torn: each file is as it was or as a clean run leaves it,
// a missing ALLIES.DAT may still be missing, and no temporary file is left.
// A run that ends in its morale loop may leave PLANETS.VT converted with
// some of its records fixed: each record differs from a clean run's in its
// morale alone.
bool FixedInPart(const std::string& bytes, const std::string& clean) {
  if (bytes.size() != clean.size()) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] != clean[i] && i % 256 != 5) return false;
  return true;
}

void ExpectOldOrWhole(const TempDir& dir, const Files& before, const std::string& where, bool inTheLoop = false) {
  const Files& clean = CleanRunFiles();
  for (const auto& [name, bytes] : FilesOf(dir)) {
    EXPECT_EQ(name.find(".TMP"), std::string::npos) << where << ": " << name << " was left";
    auto old = before.find(name);
    auto made = clean.find(name);
    if (inTheLoop && name == "PLANETS.VT" && made != clean.end() && FixedInPart(bytes, made->second)) continue;
    EXPECT_TRUE((old != before.end() && old->second == bytes) || (made != clean.end() && made->second == bytes))
        << where << ": " << name << " is neither as it was nor whole (" << bytes.size() << " bytes)";
  }
  for (const auto& [name, bytes] : before) EXPECT_TRUE(dir.Exists(name)) << where << ": " << name << " is gone";
}

std::string InterruptedLine(const TempDir& dir) {
  return "moralfix: " + DirectoryAsSeen(MoralfixPath, dir.Path) + ": interrupted (status 255)\n";
}

// Whether the programs under test carry the sanitizers, whose run time maps
// terabytes of shadow memory and so cannot start under an address space
// limit.
bool Sanitized() {
#ifdef MORALFIX_PROGRAMS_SANITIZED
  return true;
#else
  return false;
#endif
}

// A write past the file-size limit (RLIMIT_FSIZE, SIGXFSZ at the system's
// default) is a failed write: 101, the error line and the line naming the
// file, and the temporary file removed. The limits fall inside each file
// that the run writes: ALLIES.TMP (1400 bytes), then USERS.TMP (25,600) of
// the conversion; a DEBUG.LOG already at the limit takes no line.
struct SizeCase {
  const char* Name;
  int64_t Limit;
  bool Debug;
  int Status;
  const char* What;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.Name; }

class FileSizeLimit : public testing::TestWithParam<SizeCase> {};

TEST_P(FileSizeLimit, AWritePastItIsAFailedWrite) {
  const SizeCase& c = GetParam();
  if (WindowsPrograms()) GTEST_SKIP() << "Windows has no file-size limit of a process";
  TempDir dir;
  LayOldGame(dir);
  if (c.Debug) dir.Write("DEBUG.LOG", std::string(static_cast<std::size_t>(c.Limit) - 2, 'x') + "\r\n");
  const Files before = FilesOf(dir);
  const std::string log = c.Debug ? dir.Read("DEBUG.LOG") : "";
  RunOptions options;
  options.FileSizeLimit = c.Limit;
  options.KeepFileSizeSignal = true;
  options.KillAfterMs = 30000;
  std::vector<std::string> args;
  if (c.Debug) args.push_back("/DEBUG");

  RunResult r = RunProgram(MoralfixPath, args, dir.Path, options);

  EXPECT_EQ(r.Status, c.Status) << r.Err;
  if (c.Status == 0) {
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(FilesOf(dir) == CleanRunFiles());
  } else {
    EXPECT_TRUE(IsErrorLine(r.Err, c.Status)) << r.Err;
    EXPECT_EQ(WhatFailed(r.Err, c.Status), c.What);
  }
  ExpectOldOrWhole(dir, before, c.Name);
  if (c.Debug) {
    EXPECT_EQ(dir.Read("DEBUG.LOG"), log);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FileSizeLimit,
    testing::Values(SizeCase{"NothingMayBeWritten", 0, false, 101, "write ALLIES.TMP: File too large"},
                    SizeCase{"InsideTheNewAllianceFile", 1000, false, 101, "write ALLIES.TMP: File too large"},
                    SizeCase{"AtTheEndOfTheAllianceFile", 1400, false, 101, "write USERS.TMP: File too large"},
                    SizeCase{"InsideTheConvertedUserFile", 6000, false, 101, "write USERS.TMP: File too large"},
                    SizeCase{"OneByteShortOfTheUserFile", 25599, false, 101, "write USERS.TMP: File too large"},
                    SizeCase{"RoomForEveryFile", 25600, false, 0, ""},
                    SizeCase{"ADebugLogAtTheLimit", 200, true, 101, "write DEBUG.LOG: File too large"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.Name); });

// The signals that a job-control tool, a scheduler or a limit sends to end
// a job are breaks: 255, "^C", the line, and the converted file's
// temporary file removed. Each is sent in the middle of the conversion of
// USERS.VT, while USERS.TMP is being written: fault-run runs the kill at
// the 50th write of the run, of the 100 records of the new file. (Its shell
// command runs as system() runs one, with SIGINT ignored in the caller
// until it returns: the interrupt is break_test.cpp's, sent from outside.)
struct SignalCase {
  const char* Name;
  int Signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.Name; }

class SignalThatEndsAJob : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalThatEndsAJob, IsABreakThatLeavesNoTemporaryFile) {
  const SignalCase& c = GetParam();
  if (WindowsPrograms()) GTEST_SKIP() << "Windows programs get no POSIX signals";
  TempDir dir;
  LayOldGame(dir);
  const Files before = FilesOf(dir);
  TempDir states;
  const std::string kill = "test -e USERS.TMP && kill -" + std::to_string(c.Signal) + " $PPID";
  RunOptions options;
  options.KillAfterMs = 30000;

  RunResult r =
      RunProgram(FaultRunPath, {(states / "fault.state").string(), "run", "50", "--call", "pwrite", "--command", kill},
                 dir.Path, options);

  EXPECT_EQ(r.Status, 255) << r.Err;
  EXPECT_EQ(r.Err, InterruptedLine(dir));
  EXPECT_EQ(r.Out, "New User File Format: Converting\n^C\n");
  EXPECT_FALSE(dir.Exists("USERS.TMP"));
  EXPECT_TRUE(dir.Read("USERS.VT") == LegacyUsers());
  EXPECT_TRUE(dir.Read("PLANETS.VT") == LegacyPlanets());
  ExpectOldOrWhole(dir, before, c.Name);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalThatEndsAJob,
                         testing::Values(SignalCase{"CpuTimeLimit", SIGXCPU}, SignalCase{"Alarm", SIGALRM},
                                         SignalCase{"VirtualAlarm", SIGVTALRM}, SignalCase{"ProfilingAlarm", SIGPROF},
                                         SignalCase{"User1", SIGUSR1}, SignalCase{"User2", SIGUSR2},
                                         SignalCase{"PowerFailure", SIGPWR}, SignalCase{"HangUp", SIGHUP},
                                         SignalCase{"Terminate", SIGTERM}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.Name); });

// A real CPU-time limit (RLIMIT_CPU of 1 s) on a run that reads a settings
// file of a terabyte, all blanks: SIGXCPU comes after a second of reading,
// and the run ends as at a break, nothing changed.
TEST(CpuTimeLimit, EndsTheRunAsABreak) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows has no CPU-time limit of a process";
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  if (!dir.WriteSparse("VANTORRA.CFG", "", int64_t{1} << 40, ""))
    GTEST_SKIP() << "this file system cannot keep a sparse file";
  const std::string names = dir.Names();
  RunOptions options;
  options.CpuSecondsLimit = 1;
  options.KillAfterMs = 60000;

  RunResult r = RunProgram(MoralfixPath, {}, dir.Path, options);

  EXPECT_EQ(r.Status, 255) << r.Err;
  EXPECT_EQ(r.Out, "^C\n");
  EXPECT_EQ(r.Err, InterruptedLine(dir));
  EXPECT_EQ(dir.Names(), names);
  EXPECT_TRUE(dir.Read("PLANETS.VT") == PlanetFileBytes(100));
  EXPECT_EQ(dir.Size("VANTORRA.CFG"), int64_t{1} << 40);
}

// A break signal that the starter blocked (the mask is inherited across
// exec) is a break all the same; one that it ignored is a break too, but a
// hangup or an interrupt (nohup; a background job of a shell without job
// control), which stays ignored. The test holds the game directory's lock,
// so that the run waits for it; sends the signal; and then lets go.
enum class Start { Blocked, Ignored };

struct StartCase {
  const char* Name;
  int Signal;
  Start How;
  int Status;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.Name; }

class BreakSignalAtTheStart : public testing::TestWithParam<StartCase> {};

TEST_P(BreakSignalAtTheStart, IsABreakUnlessAHangUpOrInterruptIgnored) {
  const StartCase& c = GetParam();
  if (WindowsPrograms()) GTEST_SKIP() << "Windows programs get no POSIX signals, and their lock is no flock";
  TempDir dir;
  WriteGameFiles(dir);
  const std::string planets = PlanetFileBytes(100);
  dir.Write("PLANETS.VT", planets);
  int held = open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(flock(held, LOCK_SH), 0);
  RunOptions options;
  (c.How == Start::Blocked ? options.BlockedSignals : options.IgnoredSignals) = {c.Signal};
  options.Signal = c.Signal;
  options.SignalAfterMs = 300;
  options.AfterSignal = [&held] {
    close(held);
    held = -1;
  };
  options.KillAfterMs = 30000;

  RunResult r = RunProgram(MoralfixPath, {}, dir.Path, options);
  if (held >= 0) close(held);

  EXPECT_EQ(r.Status, c.Status) << r.Err;
  if (c.Status == 0) {
    EXPECT_EQ(r.Out, Banner + Dots(100));
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(dir.Read("PLANETS.VT") == FixedPlanetFileBytes(planets, 100));
  } else {
    EXPECT_EQ(r.Out, "^C\n");
    EXPECT_EQ(r.Err, InterruptedLine(dir));
    EXPECT_LT(r.MsAfterSignal, 1000);
    EXPECT_TRUE(dir.Read("PLANETS.VT") == planets);
  }
}

std::vector<StartCase> SignalsAndStarts() {
  const std::pair<const char*, int> signals[] = {
      {"HangUp", SIGHUP}, {"Interrupt", SIGINT},       {"Terminate", SIGTERM},      {"CpuTimeLimit", SIGXCPU},
      {"Alarm", SIGALRM}, {"VirtualAlarm", SIGVTALRM}, {"ProfilingAlarm", SIGPROF}, {"User1", SIGUSR1},
      {"User2", SIGUSR2}, {"PowerFailure", SIGPWR}};
  // The names live as long as the test program.
  static std::vector<std::string> names;
  names.reserve(2 * std::size(signals));
  std::vector<StartCase> cases;
  for (Start how : {Start::Blocked, Start::Ignored}) {
    for (auto [name, signal] : signals) {
      names.push_back(std::string(name) + (how == Start::Blocked ? "Blocked" : "Ignored"));
      bool keptIgnored = how == Start::Ignored && (signal == SIGHUP || signal == SIGINT);
      cases.push_back({names.back().c_str(), signal, how, keptIgnored ? 0 : 255});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Starts, BreakSignalAtTheStart, testing::ValuesIn(SignalsAndStarts()),
                         [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.Name); });

// A stack of 64 KiB (ulimit -s 64; under qemu the guest's stack) is room
// enough for a run and a look of a game that needs every conversion, with
// the debug log: the files that the run reads and writes take their buffers
// from the heap.
TEST(StackLimit, ARunAndALookWorkIn64KiB) {
  if (WindowsPrograms()) GTEST_SKIP() << "a Windows program's stack is set by the program file, not by a limit";
  for (bool look : {false, true}) {
    SCOPED_TRACE(look ? "the look" : "the run");
    TempDir dir;
    LayOldGame(dir);
    const Files before = FilesOf(dir);
    RunOptions options;
    options.StackLimit = 64 * 1024;
    options.KillAfterMs = 30000;
    std::vector<std::string> args{"/DEBUG"};
    if (look) args.insert(args.begin(), "--check");

    RunResult r = RunProgram(MoralfixPath, args, dir.Path, options);

    EXPECT_EQ(r.Status, look ? 1 : 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(FilesOf(dir) == (look ? before : CleanRunFiles()));
    EXPECT_TRUE(dir.Exists("DEBUG.LOG") != look);
  }
}

// An address space too small for the heap the run needs (RLIMIT_AS): an
// allocation that cannot be had ends the run with 203, DOS's heap
// exhausted, its error line and the line, and nothing lost or torn. Below
// the program file and its first stack the C library cannot reach main at
// all: the process is killed by a signal or ends with 127, having done
// nothing. The sweep goes from 1 MiB up in steps of 16 KiB until the run
// works, and must meet 203 on the way; the rows of 2, 4 and 8 MiB work.
struct MemoryRun {
  RunResult Result;
  Files Before;
  std::string Log;  // DEBUG.LOG afterwards
};

// The old game, or the example game: the current format, no ALLIES.DAT.
MemoryRun RunInAddressSpace(const TempDir& dir, int64_t limit, bool look, bool current = false, bool debug = true) {
  if (current) {
    for (const auto& entry : fs::directory_iterator(EXAMPLES_DIR))
      fs::copy(entry.path(), dir / entry.path().filename().string());
  } else {
    LayOldGame(dir);
  }
  MemoryRun run;
  run.Before = FilesOf(dir);
  RunOptions options;
  options.AddressSpaceLimit = limit;
  options.KillAfterMs = 30000;
  std::vector<std::string> args;
  if (look) args.push_back("--check");
  if (debug) args.push_back("/DEBUG");
  run.Result = RunProgram(MoralfixPath, args, dir.Path, options);
  run.Log = dir.Exists("DEBUG.LOG") ? dir.Read("DEBUG.LOG") : "";
  return run;
}

const char* const NoAddressSpaceLimit =
    "an address space limit holds the emulator or the sanitizers' run time, not the program alone";

bool AddressSpaceLimitHoldsTheProgram() { return !RunByAnother(MoralfixPath) && !Sanitized(); }

TEST(AddressSpaceLimit, ARunThatRunsOutOfHeapEndsWith203) {
  if (!AddressSpaceLimitHoldsTheProgram()) GTEST_SKIP() << NoAddressSpaceLimit;
  const std::string heapLine = "allocate memory: the heap is exhausted";
  int64_t reachedMain = 0;
  int exhausted = 0;
  for (int64_t limit = 1 << 20;; limit += 16 << 10) {
    ASSERT_LE(limit, 8 << 20) << "the run never worked";
    TempDir dir;
    MemoryRun run = RunInAddressSpace(dir, limit, false);
    const RunResult& r = run.Result;
    const std::string where =
        "RLIMIT_AS " + std::to_string(limit >> 10) + " KiB: status " + std::to_string(r.Status) + ": " + r.Err;
    if (r.Status == 0) {
      EXPECT_TRUE(FilesOf(dir) == CleanRunFiles()) << where;
      EXPECT_NE(reachedMain, 0) << where << ": the sweep met no heap that ran out";
      std::cout << "the program reaches main from " << (reachedMain >> 10) << " KiB of address space, and runs from "
                << (limit >> 10) << " KiB\n";
      break;
    }
    if (r.Status == 203) {
      if (reachedMain == 0) reachedMain = limit;
      ++exhausted;
      EXPECT_TRUE(IsErrorLine(r.Err, 203)) << where;
      EXPECT_EQ(WhatFailed(r.Err, 203), heapLine) << where;
    } else {
      // The C library could not start the program: nothing was done.
      EXPECT_EQ(reachedMain, 0) << where << ": a larger space than one the program ran in";
      EXPECT_TRUE(r.Status > 128 || (r.Status == 127 && r.Err.find("glibc") != std::string::npos)) << where;
      EXPECT_EQ(r.Out, "") << where;
      EXPECT_TRUE(FilesOf(dir) == run.Before) << where;
      EXPECT_FALSE(dir.Exists("DEBUG.LOG")) << where;
    }
    ExpectOldOrWhole(dir, run.Before, where, true);
    if (HasFailure()) break;
  }
  EXPECT_GT(exhausted, 0);
}

// A look keeps in memory what its run writes to the disk, in room that every
// run sets aside: under each limit of the sweep where the run works, the
// look works too (ends 1: each game needs a change), and where either ends
// 203, so does the other; for the old game and for the example game, which
// only lacks ALLIES.DAT, with /DEBUG and without, up to 256 KiB past the
// first limit where both work (the heap's growth is no straight line).
TEST(AddressSpaceLimit, ALookEndsWhereverItsRunEnds) {
  if (!AddressSpaceLimitHoldsTheProgram()) GTEST_SKIP() << NoAddressSpaceLimit;
  for (bool current : {false, true}) {
    for (bool debug : {true, false}) {
      SCOPED_TRACE(std::string(current ? "the example game" : "the old game") + (debug ? ", /DEBUG" : ""));
      int64_t bothWork = 0;
      for (int64_t limit = 1 << 20; bothWork == 0 || limit <= bothWork + (256 << 10); limit += 16 << 10) {
        ASSERT_LE(limit, 8 << 20) << "the look never worked";
        TempDir runDir, lookDir;
        MemoryRun run = RunInAddressSpace(runDir, limit, false, current, debug);
        MemoryRun look = RunInAddressSpace(lookDir, limit, true, current, debug);
        const std::string where = "RLIMIT_AS " + std::to_string(limit >> 10) + " KiB: the run " +
                                  std::to_string(run.Result.Status) + ", the look " +
                                  std::to_string(look.Result.Status) + ": " + look.Result.Err;
        if (run.Result.Status == 0) {
          EXPECT_EQ(look.Result.Status, 1) << where;
        }
        if (run.Result.Status == 203 || look.Result.Status == 203) {
          EXPECT_EQ(run.Result.Status, look.Result.Status) << where;
        }
        EXPECT_TRUE(FilesOf(lookDir) == look.Before) << where;
        if (bothWork == 0 && run.Result.Status == 0 && look.Result.Status == 1) bothWork = limit;
      }
    }
  }
}

TEST(AddressSpaceLimit, ARunAndALookWorkIn2And4And8MiB) {
  if (!AddressSpaceLimitHoldsTheProgram()) GTEST_SKIP() << NoAddressSpaceLimit;
  for (int mib : {2, 4, 8}) {
    for (bool look : {false, true}) {
      SCOPED_TRACE(std::to_string(mib) + " MiB, " + (look ? "the look" : "the run"));
      TempDir dir;
      MemoryRun run = RunInAddressSpace(dir, int64_t{mib} << 20, look);
      EXPECT_EQ(run.Result.Status, look ? 1 : 0) << run.Result.Err;
      EXPECT_EQ(run.Result.Err, "");
      EXPECT_TRUE(FilesOf(dir) == (look ? run.Before : CleanRunFiles()));
    }
  }
}

// Help and version that cannot be written end with the code of the failed
// write and the line that says so, alone: no run-time error line, which
// belongs to a run, and no game directory, since none was entered.
struct AnswerCase {
  const char* Name;
  const char* Word;
  const char* What;
  enum class Out { Full, BrokenPipe, Closed } Output;
  const char* Why;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.Name; }

class AnswerThatCannotBeWritten : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerThatCannotBeWritten, EndsWith101AndItsLine) {
  const AnswerCase& c = GetParam();
  if (WindowsPrograms()) GTEST_SKIP() << "/dev/full is a Linux device, and Windows words its reasons its own way";
  TempDir dir;
  RunOptions options;
  if (c.Output == AnswerCase::Out::Full) options.StdoutPath = "/dev/full";
  if (c.Output == AnswerCase::Out::BrokenPipe) options.StdoutBrokenPipe = true;
  if (c.Output == AnswerCase::Out::Closed) options.StdoutClosed = true;

  RunResult r = RunProgram(MoralfixPath, {c.Word}, dir.Path, options);

  EXPECT_EQ(r.Status, 101);
  EXPECT_EQ(r.Err, std::string("moralfix: ") + c.What + ": " + c.Why + " (status 101)\n");
  EXPECT_EQ(dir.Names(), "");
}

INSTANTIATE_TEST_SUITE_P(Outputs, AnswerThatCannotBeWritten,
                         testing::Values(AnswerCase{"HelpToAFullDevice", "--help", "write the help text",
                                                    AnswerCase::Out::Full, "No space left on device"},
                                         AnswerCase{"VersionToAFullDevice", "--version", "write the version",
                                                    AnswerCase::Out::Full, "No space left on device"},
                                         AnswerCase{"HelpToABrokenPipe", "/?", "write the help text",
                                                    AnswerCase::Out::BrokenPipe, "Broken pipe"},
                                         AnswerCase{"VersionToAClosedOutput", "--version", "write the version",
                                                    AnswerCase::Out::Closed, "standard output is closed"}),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.Name); });

// The lock call itself cut short (EINTR) is tried again within the wait; a
// wait that ends on such a call says so, with status 5, rather than
// blaming a holder that was never there; a holder is still named as one.
// The wait is the clock's: a call cut short every time ends the run when
// the wait is over, not sooner.
struct LockCase {
  const char* Name;
  bool Held;
  const char* Wait;
  int Status;
  const char* What;
  bool EveryCall = false;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.Name; }

class LockCallCutShort : public testing::TestWithParam<LockCase> {};

TEST_P(LockCallCutShort, IsTriedAgainOrNamedAsItWas) {
  const LockCase& c = GetParam();
  if (WindowsPrograms()) GTEST_SKIP() << "fault-run swaps the calls of the Linux host layer, and flock is Linux's";
  TempDir dir;
  WriteGameFiles(dir);
  const std::string planets = PlanetFileBytes(100);
  dir.Write("PLANETS.VT", planets);
  int held = -1;
  if (c.Held) {
    held = open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_SH), 0);
  }
  TempDir states;
  std::vector<std::string> args{(states / "fault.state").string(),
                                "fail",
                                "1",
                                "--call",
                                "flock",
                                "--errno",
                                std::to_string(EINTR),
                                "--lock-wait",
                                c.Wait};
  if (c.EveryCall) args.push_back("--from-then-on");
  const auto started = std::chrono::steady_clock::now();

  RunResult r = RunProgram(FaultRunPath, args, dir.Path);
  const auto took = std::chrono::steady_clock::now() - started;
  if (held >= 0) close(held);

  EXPECT_EQ(r.Status, c.Status) << r.Err;
  if (c.EveryCall) {
    EXPECT_GE(took, std::chrono::milliseconds(std::stoi(c.Wait)));
    EXPECT_LT(took, std::chrono::milliseconds(std::stoi(c.Wait) + 5000));
  }
  if (c.Status == 0) {
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(dir.Read("PLANETS.VT") == FixedPlanetFileBytes(planets, 100));
  } else {
    EXPECT_TRUE(IsErrorLine(r.Err, c.Status)) << r.Err;
    EXPECT_EQ(WhatFailed(r.Err, c.Status), c.What);
    EXPECT_TRUE(dir.Read("PLANETS.VT") == planets);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, LockCallCutShort,
    testing::Values(LockCase{"TriedAgainWithinTheWait", false, "300", 0, ""},
                    LockCase{"CutShortWhenTheWaitIsOver", false, "0", 5,
                             "lock the game directory: Interrupted system call (tried for 0 s)"},
                    LockCase{"CutShortEveryTimeTillTheClockSaysSo", false, "1000", 5,
                             "lock the game directory: Interrupted system call (tried for 1 s)", true},
                    LockCase{"AHolderIsNamedStill", true, "300", 5,
                             "lock the game directory: another run or a node has held it for 300 ms"}),
    [](const testing::TestParamInfo<LockCase>& info) { return std::string(info.param.Name); });

}  // namespace
