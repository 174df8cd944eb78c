// Every host call of a full run failed in turn, and the process killed at
// each one in turn: nothing is lost or torn, every failure is reported, and a
// clean run afterwards finishes the work.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <vector>

#include "e2e/fault_sweep.h"
#include "e2e/fixture.h"
#include "support/run_program.h"
#include "support/host_faults.h"

namespace {

// Every call of a Windows run failed, or killed at, in turn: some 30000 wine
// processes, which wine now and then fails to start under that load (status
// 1, nothing run). They run when asked for.
bool SkipWindowsCallsInTurn() {
  const char* asked = std::getenv("MORALFIX_WINDOWS_FAULT_RUNS");
  return WindowsPrograms() && (asked == nullptr || *asked == '\0');
}
constexpr const char* WindowsCallsInTurn =
    "every Windows call in turn takes some 30000 wine processes, of which wine fails to start one now and then; "
    "MORALFIX_WINDOWS_FAULT_RUNS=1 runs them";

// A sweep of a kind that this build leaves to another (MORALFIX_FAULT_SWEEPS,
// as scripts/test.sh sets it for each build; tests/README.md says which
// build runs which) skips, naming it.
std::string LeftOut(const char* kind) {
  return std::string("MORALFIX_FAULT_SWEEPS=") + std::getenv("MORALFIX_FAULT_SWEEPS") + " leaves the " + kind +
         " sweeps to another build";
}

// The DOS code of a failed disk operation of each kind.
int ExpectedCode(const std::string& kind) {
  static const std::map<std::string, int> codes = {{"pread", 161}, {"getdents64", 161}, {"pwrite", 160}, {"write", 160},
                                                   {"fsync", 160}, {"ftruncate", 160},  {"close", 160}};
  auto it = codes.find(kind);
  return it == codes.end() ? 162 : it->second;
}

// The same for the Windows rows, failed with ERROR_IO_DEVICE. A row that
// serves reads and writes alike (the file pointer's move), or a directory
// search and a look-up of one file, may end with either code.
std::vector<int> ExpectedWindowsCodes(const std::string& kind) {
  static const std::map<std::string, std::vector<int>> codes = {
      {"ReadFile", {161}},    {"FindNextFileA", {161}},    {"FindFirstFileA", {161, 162}},
      {"WriteFile", {160}},   {"FlushFileBuffers", {160}}, {"SetEndOfFile", {160}},
      {"CloseHandle", {160}}, {"GetStdHandle", {160}},     {"SetFilePointerEx", {160, 161}}};
  auto it = codes.find(kind);
  return it == codes.end() ? std::vector<int>{162} : it->second;
}

bool IsExpectedWindowsCode(const std::string& kind, int status) {
  std::vector<int> codes = ExpectedWindowsCodes(kind);
  return std::find(codes.begin(), codes.end(), status) != codes.end();
}

// The old game with its user file on another disk behind a link, and links
// to an alliance file and a debug log not yet made there.
void LayLinkedGame(const TempDir& dir, const TempDir& disk) {
  LayOldGame(dir);
  std::filesystem::rename(dir / "USERS.VT", disk / "USERS.VT");
  for (const char* name : {"USERS.VT", "ALLIES.DAT", "DEBUG.LOG"})
    std::filesystem::create_symlink(disk / name, dir / name);
}

// The games of the fault loops: the old game run, the same behind links and
// with a debug log, and a look at it.
enum class Game { Old, Linked, Look };

// A count run of a fault-run on a game, as its fault loop lays and runs it,
// with the state file where that loop puts it.
FaultState CountRun(const std::string& faultRun, Game game) {
  TempDir disk;
  TempDir dir;
  std::filesystem::path statePath = dir / "fault.state";
  std::vector<std::string> switches;
  if (game == Game::Linked) {
    LayLinkedGame(dir, disk);
    statePath = disk / "fault.state";
    switches = {"/DEBUG"};
  } else {
    LayOldGame(dir);
  }
  if (game == Game::Look) {
    statePath = dir / ".." / (dir.Path.filename().string() + ".state");
    switches = {"--check"};
  }
  std::vector<std::string> args{statePath.string(), "count", "0"};
  args.insert(args.end(), switches.begin(), switches.end());
  RunProgram(faultRun, args, dir.Path);
  FaultState state = ReadState(statePath);
  std::filesystem::remove(statePath);
  return state;
}

class EveryHostCall : public ::testing::TestWithParam<int> {};

// fault-run on an old game with call n failed or killed at.
struct FaultedRun {
  RunResult Result;
  FaultState State;
  std::string Where;
};

// With a row named, only that row's calls count towards n.
FaultedRun RunFaulted(const TempDir& dir, const char* mode, unsigned long n, const std::string& row = "",
                      const std::string& faultRun = FaultRunPath) {
  LayOldGame(dir);
  std::filesystem::path statePath = dir / "fault.state";
  FaultedRun run;
  std::vector<std::string> args{statePath.string(), mode, std::to_string(n)};
  if (!row.empty()) args.insert(args.end(), {"--call", row});
  run.Result = RunProgram(faultRun, args, dir.Path);
  run.State = ReadState(statePath);
  std::filesystem::remove(statePath);
  run.Where = std::string(mode) + " at call " + std::to_string(n) + " (" + run.State.Kind + ")";
  return run;
}

// The game's files, every byte of them, and the names in its directory.
std::string Files(const TempDir& dir) {
  std::string files;
  for (const char* name : {"USERS.VT", "PLANETS.VT", "ALLIES.DAT", "VANTORRA.CFG", "UPDATE.VT", "MAP-A.VT"})
    files += std::string(name) + (dir.Exists(name) ? "=" + dir.Read(name) : " missing") + "\n";
  return files + dir.Names();
}

// The programs of another machine (the ARM builds', under qemu), whose calls
// are this machine's one by one (HostCallTable below): a run failed or
// killed at call n ends there as the same run of this machine's fault-run
// does, with its status, its output (where each names its own directory)
// and the game's files.
void ExpectAsOnThisMachine(const TempDir& dir, const FaultedRun& run, const char* mode, unsigned long n) {
  if (FaultRunPath == FAULT_RUN_PATH || WindowsPrograms()) return;
  auto lines = [](const FaultedRun& r, const TempDir& d) {
    std::string text =
        "status " + std::to_string(r.Result.Status) + "\nout:\n" + r.Result.Out + "err:\n" + r.Result.Err;
    const std::string path = d.Path.string();
    for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at))
      text.replace(at, path.size(), "GAME");
    return text;
  };
  TempDir here;
  FaultedRun native = RunFaulted(here, mode, n, "", FAULT_RUN_PATH);
  EXPECT_EQ(lines(run, dir), lines(native, here)) << run.Where << ": unlike the run of this machine's fault-run";
  EXPECT_TRUE(Files(dir) == Files(here)) << run.Where << ": the game's files differ from those of the run of this "
                                         << "machine's fault-run";
}

TEST_P(EveryHostCall, FailedInTurnIsReportedAndLosesNothing) {
  if (!FaultSweepSelected("fail")) GTEST_SKIP() << LeftOut("fail");
  if (!FaultRunOfTheirHost()) GTEST_SKIP() << NoFaultRun;
  if (SkipWindowsCallsInTurn()) GTEST_SKIP() << WindowsCallsInTurn;
  const Reference& ref = CleanResult();
  unsigned long calls = 0;
  CallsInTurn turn(GetParam(), FaultAction::Fail, [] { return CountRun(FaultRunPath, Game::Old); });
  for (unsigned long n = turn.First();; n = turn.Next(n)) {
    TempDir dir;
    FaultedRun run = RunFaulted(dir, "fail", n);
    auto& [r, state, where] = run;
    if (!state.Fired) {
      EXPECT_EQ(r.Status, 0) << where << r.Err;
      calls = state.Calls;
      break;
    }
    ExpectAsOnThisMachine(dir, run, "fail", n);
    ExpectNothingLostOrTorn(dir, where);
    // Only a run killed outright may leave a new file of a replacement.
    for (const char* temp : {"USERS.TMP", "PLANETS.TMP", "ALLIES.TMP"})
      EXPECT_FALSE(dir.Exists(temp)) << where << ": " << temp << " left behind";
    bool sameAsClean = dir.Read("USERS.VT") == ref.Users && dir.Read("PLANETS.VT") == ref.Planets &&
                       dir.Read("ALLIES.DAT") == ref.Allies;
    if (r.Status == 0) {
      EXPECT_TRUE(sameAsClean) << where << ": exit 0 on a result unlike a clean run's";
      EXPECT_EQ(r.Err, "") << where;
    } else {
      if (WindowsPrograms())
        EXPECT_TRUE(IsExpectedWindowsCode(state.Kind, r.Status)) << where << ": status " << r.Status << ": " << r.Err;
      else EXPECT_EQ(r.Status, ExpectedCode(state.Kind)) << where << ": " << r.Err;
      EXPECT_TRUE(IsErrorLine(r.Err, r.Status)) << where << ": " << r.Err;
    }
    ExpectACleanRunFinishesTheWork(dir, where);
    if (HasFailure()) break;
  }
  EXPECT_GT(calls, 200u) << "a full run makes hundreds of host calls";
}

TEST_P(EveryHostCall, KilledAtInTurnLosesNothing) {
  if (!FaultSweepSelected("kill")) GTEST_SKIP() << LeftOut("kill");
  if (!FaultRunOfTheirHost()) GTEST_SKIP() << NoFaultRun;
  if (SkipWindowsCallsInTurn()) GTEST_SKIP() << WindowsCallsInTurn;
  CleanResult();
  CallsInTurn turn(GetParam(), FaultAction::Kill, [] { return CountRun(FaultRunPath, Game::Old); });
  for (unsigned long n = turn.First();; n = turn.Next(n)) {
    TempDir dir;
    FaultedRun run = RunFaulted(dir, "kill", n);
    auto& [r, state, where] = run;
    if (!state.Fired) {
      EXPECT_EQ(r.Status, 0) << r.Err;
      break;
    }
    ExpectAsOnThisMachine(dir, run, "kill", n);
    EXPECT_EQ(r.Status, 128 + SIGKILL) << where;
    ExpectNothingLostOrTorn(dir, where);
    ExpectACleanRunFinishesTheWork(dir, where);
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, EveryHostCall, ::testing::Range(0, Shards));

// The linked game (LayLinkedGame): every call of the start-up, where the links are followed, failed in turn ends with
// its code, leaves every link a link and every file whole, and a clean run afterwards finishes the work. The calls of
// the planet loop after it are those of EveryHostCall.
class EveryLinkCall : public ::testing::TestWithParam<int> {};

TEST_P(EveryLinkCall, FailedInTurnIsReportedAndLeavesTheLinks) {
  if (!FaultSweepSelected("fail")) GTEST_SKIP() << LeftOut("fail");
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  const Reference& ref = CleanResult();
  bool ended = false;
  CallsInTurn turn(GetParam(), FaultAction::Fail, [] { return CountRun(FaultRunPath, Game::Linked); });
  for (unsigned long n = turn.First(); !ended; n = turn.Next(n)) {
    TempDir disk;
    TempDir dir;
    LayLinkedGame(dir, disk);
    std::filesystem::path statePath = disk / "fault.state";
    RunResult r = RunProgram(FaultRunPath, {statePath.string(), "fail", std::to_string(n), "/DEBUG"}, dir.Path);
    FaultState state = ReadState(statePath);
    std::filesystem::remove(statePath);
    std::string where = "fail at call " + std::to_string(n) + " (" + state.Kind + ")";
    ended = !state.Fired;
    if (ended || r.Status == 0) {
      EXPECT_EQ(r.Status, 0) << where << r.Err;
      EXPECT_EQ(disk.Read("ALLIES.DAT"), ref.Allies) << where;
    } else {
      EXPECT_EQ(r.Status, ExpectedCode(state.Kind)) << where << ": " << r.Err;
      EXPECT_TRUE(IsErrorLine(r.Err, r.Status)) << where << ": " << r.Err;
    }
    for (const char* name : {"USERS.VT", "ALLIES.DAT", "DEBUG.LOG"})
      EXPECT_TRUE(std::filesystem::is_symlink(dir / name)) << where << ": " << name << " is no longer a link";
    ExpectNothingLostOrTorn(dir, where);
    for (const char* temp : {"USERS.TMP", "PLANETS.TMP", "ALLIES.TMP"}) {
      EXPECT_FALSE(dir.Exists(temp)) << where << ": " << temp << " left behind";
      EXPECT_FALSE(disk.Exists(temp)) << where << ": " << temp << " left on the other disk";
    }
    ExpectACleanRunFinishesTheWork(dir, where);
    bool inThePlanetLoop = r.Status != 0 && r.Out.find("Vantorra Moral Fixer Program") != std::string::npos;
    if (HasFailure() || inThePlanetLoop) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, EveryLinkCall, ::testing::Range(0, Shards));

// A look at the old game with every call of its own failed in turn: it ends
// with the failed call's status and the line that says what failed, or as
// a look ends, and the game's files are as they were, every byte of them.
class EveryLookCall : public ::testing::TestWithParam<int> {};

TEST_P(EveryLookCall, FailedInTurnEndsWithItsStatusAndLeavesNothing) {
  if (!FaultSweepSelected("fail")) GTEST_SKIP() << LeftOut("fail");
  if (WindowsPrograms()) GTEST_SKIP() << "fault-run swaps the calls of the Linux host layer";
  TempDir reference;
  LayOldGame(reference);
  const std::string before = Files(reference);
  CallsInTurn turn(GetParam(), FaultAction::Fail, [] { return CountRun(FaultRunPath, Game::Look); });
  for (unsigned long n = turn.First();; n = turn.Next(n)) {
    TempDir dir;
    LayOldGame(dir);
    std::filesystem::path statePath = dir / ".." / (dir.Path.filename().string() + ".state");
    RunResult r = RunProgram(FaultRunPath, {statePath.string(), "fail", std::to_string(n), "--check"}, dir.Path);
    FaultState state = ReadState(statePath);
    std::filesystem::remove(statePath);
    std::string where = "fail at call " + std::to_string(n) + " (" + state.Kind + ")";
    EXPECT_EQ(Files(dir), before) << where;
    if (r.Status > 1) {
      EXPECT_EQ(r.Status, ExpectedCode(state.Kind)) << where << ": " << r.Err;
      EXPECT_NE(WhatFailed(r.Err, r.Status), "") << where << ": " << r.Err;
      EXPECT_EQ(r.Err.find("Runtime error"), std::string::npos) << where << ": " << r.Err;
    } else {
      EXPECT_EQ(r.Status, 1) << where << ": " << r.Err;
    }
    if (HasFailure() || !state.Fired) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, EveryLookCall, ::testing::Range(0, Shards));

// A run of the programs under test makes the same calls, one by one, as a
// run of the fault-run built beside these tests (of this machine, where the
// tests drive another machine's programs): so a loop over the call sites
// alone (MORALFIX_FAULT_CALLS=sites) meets every site that the loop over
// every call meets here.
TEST(HostCallTable, TheCallsOfARunAreThoseOfThisMachineOneByOne) {
  if (WindowsPrograms()) GTEST_SKIP() << "a Windows run calls the rows of another table";
  for (Game game : {Game::Old, Game::Linked, Game::Look}) {
    auto names = [](const FaultState& state) {
      std::string list;
      for (uint8_t row : CallsOf(state)) list += std::string(state.RowNames[row]) + "\n";
      return list;
    };
    FaultState here = CountRun(FAULT_RUN_PATH, game);
    FaultState tested = CountRun(FaultRunPath, game);
    EXPECT_GT(here.Recorded, 100u);
    EXPECT_LE(tested.Recorded, static_cast<uint64_t>(MaxRecordedCalls));
    EXPECT_EQ(names(tested), names(here)) << "game " << static_cast<int>(game);
  }
}

// The rows of the host's table by name, with the calls a full run makes of
// each: the console's writes, the clock and the signal handlers go through
// the table as the files do; on Windows the console's handles, the command
// line, the error mode and the full paths of a replacement too.
TEST(HostCallTable, ACleanRunGoesThroughTheTableRowByRow) {
  if (!FaultRunOfTheirHost()) GTEST_SKIP() << NoFaultRun;
  TempDir dir;
  auto [r, state, where] = RunFaulted(dir, "count", 0);
  EXPECT_EQ(r.Status, 0) << r.Err;
  std::map<std::string, unsigned long> calls;
  std::string list;
  for (int row = 0; row < state.Rows; ++row) {
    calls[state.RowNames[row]] = state.RowCalls[row];
    list += std::string(row == 0 ? "" : ", ") + state.RowNames[row] + " " + std::to_string(state.RowCalls[row]);
  }
  std::cout << "host calls of a full run: " << list << "\n";
  std::vector<const char*> rows = {"open",     "close",      "pread",         "pwrite",      "write",     "fsync",
                                   "renameat", "getdents64", "clock_gettime", "localtime_r", "sigaction", "_exit"};
  if (WindowsPrograms())
    rows = {"CreateFileA",      "CloseHandle",           "ReadFile",
            "WriteFile",        "FlushFileBuffers",      "ReplaceFileW",
            "GetFullPathNameW", "FindFirstFileA",        "GetLocalTime",
            "GetStdHandle",     "SetStdHandle",          "GetCommandLineA",
            "SetErrorMode",     "SetConsoleCtrlHandler", "_exit"};
  for (const char* row : rows) EXPECT_GT(calls[row], 0u) << row << " in " << list;
  EXPECT_EQ(calls["_exit"], 1u);
}

// A row failed by name: the console's first write ends the run as a failed
// write does, and a clock that cannot be read leaves a run that still ends
// well; on Windows, so does a console whose handle cannot be had, and a
// break handler that cannot be set.
TEST(HostCallTable, ARowFailedByNameEndsTheRunAsItsFailureMeans) {
  if (!FaultRunOfTheirHost()) GTEST_SKIP() << NoFaultRun;
  struct Case {
    const char* Row;
    int Status;
  };
  std::vector<Case> cases = {{"write", 160}, {"clock_gettime", 0}, {"localtime_r", 0}, {"sigaction", 0}};
  if (WindowsPrograms()) cases = {{"WriteFile", 160}, {"GetStdHandle", 160}, {"SetConsoleCtrlHandler", 0}};
  for (const Case& c : cases) {
    TempDir dir;
    auto [r, state, where] = RunFaulted(dir, "fail", 1, c.Row);
    EXPECT_TRUE(state.Fired) << where;
    EXPECT_EQ(std::string(state.Kind), c.Row);
    EXPECT_EQ(r.Status, c.Status) << where << ": " << r.Err;
    EXPECT_TRUE(c.Status == 0 ? r.Err.empty() : IsErrorLine(r.Err, c.Status)) << where << ": " << r.Err;
    ExpectNothingLostOrTorn(dir, where);
    ExpectACleanRunFinishesTheWork(dir, where);
  }
}

// The program's own options go through the same fault runs as the rest of
// the program. Every call of a help or version line failed in turn: it ends
// with 0 or with the failed call's code, and makes no file.
TEST(OwnOptionsFaults, EveryCallOfHelpAndVersionFailedInTurn) {
  if (!FaultSweepSelected("fail")) GTEST_SKIP() << LeftOut("fail");
  if (!FaultRunOfTheirHost()) GTEST_SKIP() << NoFaultRun;
  TempDir game;
  LayOldGame(game);
  const std::string before = Files(game);
  const std::vector<std::string> lines[] = {{"--help"}, {"--version"}, {"-C", game.Path.string(), "--version"}};
  for (const std::vector<std::string>& words : lines) {
    for (unsigned long n = 1;; ++n) {
      TempDir dir;
      TempDir states;
      std::vector<std::string> args{(states / "fault.state").string(), "fail", std::to_string(n)};
      args.insert(args.end(), words.begin(), words.end());
      RunResult r = RunProgram(FaultRunPath, args, dir.Path);
      FaultState state = ReadState(states / "fault.state");
      std::string where = words.front() + ": fail at call " + std::to_string(n) + " (" + state.Kind + ")";
      EXPECT_EQ(dir.Names(), "") << where;
      EXPECT_EQ(Files(game), before) << where;
      if (!state.Fired) {
        EXPECT_EQ(r.Status, 0) << where << ": " << r.Err;
        EXPECT_NE(r.Out, "") << where;
        EXPECT_GT(n, 2u) << where << ": the line's text is written, and the write can fail";
        break;
      }
      if (r.Status != 0) {
        if (WindowsPrograms())
          EXPECT_TRUE(IsExpectedWindowsCode(state.Kind, r.Status)) << where << ": status " << r.Status;
        else EXPECT_EQ(r.Status, ExpectedCode(state.Kind)) << where << ": " << r.Err;
      }
      if (HasFailure()) break;
    }
  }
}

// Every call of a -C DIR run up to entering DIR failed in turn: the call
// that enters it ends the run with 3 or 5 and the line that names DIR,
// touching nothing; any other ends as its failure means, or not at all, in
// DIR. The calls after it are those of a run started in DIR (EveryHostCall).
TEST(OwnOptionsFaults, EveryCallUpToEnteringTheDirectoryFailedInTurn) {
  if (!FaultSweepSelected("fail")) GTEST_SKIP() << LeftOut("fail");
  if (!FaultRunOfTheirHost()) GTEST_SKIP() << NoFaultRun;
  const Reference& ref = CleanResult();
  const std::string enterRow = WindowsPrograms() ? "SetCurrentDirectoryW" : "chdir";
  TempDir reference;
  LayOldGame(reference);
  const std::string before = Files(reference);
  for (unsigned long n = 1;; ++n) {
    TempDir game;
    LayOldGame(game);
    TempDir dir;
    TempDir states;
    RunResult r =
        RunProgram(FaultRunPath,
                   {(states / "fault.state").string(), "fail", std::to_string(n), "-C", game.Path.string()}, dir.Path);
    FaultState state = ReadState(states / "fault.state");
    std::string where = "fail at call " + std::to_string(n) + " (" + state.Kind + ")";
    EXPECT_EQ(dir.Names(), "") << where;
    ASSERT_TRUE(state.Fired) << where << ": the run ended before it entered the directory";
    if (state.Kind == enterRow) {
      EXPECT_TRUE(r.Status == 3 || r.Status == 5) << where << ": status " << r.Status << ": " << r.Err;
      EXPECT_TRUE(IsErrorLine(r.Err, r.Status)) << where << ": " << r.Err;
      EXPECT_NE(WhatFailed(r.Err, r.Status).find("enter the game directory"), std::string::npos) << r.Err;
      EXPECT_EQ(Files(game), before) << where;
      break;
    }
    if (r.Status == 0) EXPECT_EQ(game.Read("PLANETS.VT"), ref.Planets) << where;
    else EXPECT_TRUE(IsErrorLine(r.Err, r.Status)) << where << ": " << r.Err;
    ExpectNothingLostOrTorn(game, where);
    if (HasFailure()) break;
  }
}

}  // namespace
