// A heap that runs out at each of the program's allocations in turn
// (fault-run --call new: its operator new fails the Nth allocation, and
// every one after it, as a heap that stays exhausted does), in a run and in
// a look of a game that needs every conversion, with the debug log: each
// ends with 203 and the line that says so (a run with its run-time error
// line before it), leaves no temporary file and nothing lost or torn, and a
// clean run afterwards finishes the work; a look changes nothing. A look
// whose allocation fails once reports from the room its reserve leaves.
// Every allocation in turn, or with MORALFIX_FAULT_CALLS=sites, in the
// sanitizers' build and under wine (with MORALFIX_WINDOWS_FAULT_RUNS=1)
// those of the call sites of a count run (each allocation outside a loop,
// the first and last pass of each loop).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/fault_sweep.h"
#include "e2e/fixture.h"
#include "support/host_faults.h"
#include "support/run_program.h"

namespace {

const std::string HeapLine = "allocate memory: the heap is exhausted";

// The sanitizers' programs, many times slower, and the Windows programs,
// each a wine process, fail the call sites alone.
bool SitesAlone() {
#ifdef MORALFIX_PROGRAMS_SANITIZED
  return true;
#else
  return WindowsPrograms();
#endif
}

struct Sweep {
  const char* Name;
  bool Look;
  bool Once;  // the Nth allocation alone fails; the heap has room after it
};

void PrintTo(const Sweep& c, std::ostream* os) { *os << c.Name; }

class EveryAllocation : public ::testing::TestWithParam<std::tuple<Sweep, int>> {};

struct AllocationRun {
  RunResult Result;
  FaultState State;
};

AllocationRun RunFailing(const TempDir& dir, const Sweep& c, unsigned long n, bool count = false) {
  std::filesystem::path statePath = dir / ".." / (dir.Path.filename().string() + ".state");
  std::vector<std::string> args{statePath.string(), count ? "count" : "fail", std::to_string(n), "--call", "new"};
  if (!c.Once && !count) args.push_back("--from-then-on");
  if (c.Look) args.push_back("--check");
  args.push_back("/DEBUG");
  AllocationRun run;
  run.Result = RunProgram(FaultRunPath, args, dir.Path);
  run.State = ReadState(statePath);
  std::filesystem::remove(statePath);
  return run;
}

// The allocations a shard fails: every one in turn, or the call sites'.
std::vector<unsigned long> AllocationsToFail(const Sweep& c, int shard) {
  TempDir dir;
  LayOldGame(dir);
  AllocationRun counted = RunFailing(dir, c, 0, true);
  EXPECT_EQ(counted.Result.Status, c.Look ? 1 : 0) << counted.Result.Err;
  std::vector<unsigned long> numbers;
  if (CallsInTurn::BySite() || SitesAlone()) {
    for (std::size_t site : CallSites(CallsOf(counted.State))) numbers.push_back(site + 1);
  } else {
    for (unsigned long n = 1; n <= counted.State.Calls; ++n) numbers.push_back(n);
  }
  std::vector<unsigned long> mine;
  for (std::size_t i = static_cast<std::size_t>(shard); i < numbers.size(); i += Shards) mine.push_back(numbers[i]);
  // Past the last allocation, nothing fails.
  if (shard == 0) mine.push_back(counted.State.Calls + 1);
  return mine;
}

TEST_P(EveryAllocation, EndsWith203AndItsLinesAndLosesNothing) {
  if (!FaultSweepSelected("fail")) GTEST_SKIP() << "MORALFIX_FAULT_SWEEPS leaves the fail sweeps to another build";
  if (!FaultRunOfTheirHost()) GTEST_SKIP() << NoFaultRun;
  const auto& [c, shard] = GetParam();
  // The look's report from the reserve is the same on every machine; each
  // Windows run is a wine process, which the suite runs one at a time.
  if (c.Once && (CallsInTurn::BySite() || SitesAlone())) GTEST_SKIP() << "the g++ build runs it";
  if (WindowsPrograms() && std::getenv("MORALFIX_WINDOWS_FAULT_RUNS") == nullptr)
    GTEST_SKIP() << "every Windows allocation in turn takes a wine process each; MORALFIX_WINDOWS_FAULT_RUNS=1 "
                    "runs them";
  TempDir reference;
  LayOldGame(reference);
  const std::string before = reference.Read("USERS.VT") + reference.Read("PLANETS.VT") + reference.Names();
  for (unsigned long n : AllocationsToFail(c, shard)) {
    TempDir dir;
    LayOldGame(dir);
    AllocationRun run = RunFailing(dir, c, n);
    const RunResult& r = run.Result;
    const std::string where = std::string(c.Name) + ": allocation " + std::to_string(n) + ": status " +
                              std::to_string(r.Status) + ": " + r.Err;
    if (!run.State.Fired) {
      EXPECT_EQ(r.Status, c.Look ? 1 : 0) << where;
      EXPECT_EQ(r.Err, "") << where;
      continue;
    }
    EXPECT_EQ(r.Status, 203) << where;
    // Before the program is in a game directory, the line names none.
    EXPECT_TRUE(r.Err.ends_with(HeapLine + " (status 203)\n")) << where;
    if (c.Look && r.Out.empty()) {
      // Before the program has read its command line, a look is a run.
      EXPECT_TRUE(IsErrorLine(r.Err, 203)) << where;
    } else if (c.Look) {
      // The look's one line on standard error; its report ends with the
      // status a run would end with.
      EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << where;
      EXPECT_TRUE(r.Out.ends_with(", and end with status 203\n")) << where << "\n" << r.Out;
    }
    if (c.Look) {
      EXPECT_EQ(dir.Read("USERS.VT") + dir.Read("PLANETS.VT") + dir.Names(), before) << where;
    } else {
      EXPECT_TRUE(IsErrorLine(r.Err, 203)) << where;
      for (const char* temp : {"USERS.TMP", "PLANETS.TMP", "ALLIES.TMP"})
        EXPECT_FALSE(dir.Exists(temp)) << where << ": " << temp << " left behind";
      ExpectNothingLostOrTorn(dir, where);
      ExpectACleanRunFinishesTheWork(dir, where);
    }
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, EveryAllocation,
                         ::testing::Combine(::testing::Values(Sweep{"Run", false, false},
                                                              Sweep{"LookOnAHeapThatStaysExhausted", true, false},
                                                              Sweep{"LookOnAHeapThatRanOutOnce", true, true}),
                                            ::testing::Range(0, Shards)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "Shard" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
