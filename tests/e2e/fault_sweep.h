// What the fault sweeps share: the fault-run under test, the shards, the
// result of a clean run of the old game, the calls a sweep hits in turn, and
// the checks that nothing was lost or torn.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "support/host_faults.h"
#include "support/run_program.h"

// The fault-run built beside the tests, or the one the environment names
// (the Windows build's, run under wine as the Windows programs are).
inline const std::string FaultRunPath = ProgramUnderTest("FAULT_RUN_PATH", FAULT_RUN_PATH);
inline constexpr int Shards = 8;

// A fault run of the programs under test needs a fault-run of their host.
inline bool FaultRunOfTheirHost() { return FaultRunPath.ends_with(".exe") == WindowsPrograms(); }
inline constexpr const char* NoFaultRun =
    "the Windows programs are tested without a Windows fault-run (FAULT_RUN_PATH names none)";

struct Reference {
  std::string Users, Planets, Allies;
  std::string ConvertedPlanets;  // converted, not yet fixed
};

inline const Reference& CleanResult() {
  static const Reference ref = [] {
    TempDir dir;
    LayOldGame(dir);
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    Reference ref{dir.Read("USERS.VT"), dir.Read("PLANETS.VT"), dir.Read("ALLIES.DAT"), {}};
    ref.ConvertedPlanets = ref.Planets;
    EXPECT_EQ(ref.Planets.size(), 25600u);
    for (int i = 0; i < 100 && ref.Planets.size() == 25600; ++i)
      ref.ConvertedPlanets[i * 256 + 5] = LegacyPlanets()[i * 10 + 5];
    return ref;
  }();
  return ref;
}

inline FaultState ReadState(const std::filesystem::path& path) {
  FaultState state{};
  int fd = open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    if (read(fd, &state, sizeof state) != static_cast<ssize_t>(sizeof state)) state = FaultState{};
    close(fd);
  }
  return state;
}

// A run's calls, the row of each in turn, as a count run recorded them.
inline std::vector<uint8_t> CallsOf(const FaultState& state) {
  return {state.Sequence, state.Sequence + std::min<uint64_t>(state.Recorded, MaxRecordedCalls)};
}

// The positions among a run's calls that stand for every call site: each
// call outside a loop, and the first and last pass of each loop (a block of
// calls repeated back to back ten times or more, as the record loops are).
inline std::vector<std::size_t> CallSites(const std::vector<uint8_t>& calls) {
  constexpr std::size_t MaxBody = 64, MinPasses = 10;
  auto same = [&](std::size_t a, std::size_t b, std::size_t n) {
    return std::equal(calls.begin() + a, calls.begin() + a + n, calls.begin() + b);
  };
  std::vector<std::size_t> sites;
  for (std::size_t i = 0; i < calls.size();) {
    std::size_t body = 0, passes = 0;
    for (std::size_t p = 1; p <= MaxBody && i + MinPasses * p <= calls.size() && body == 0; ++p) {
      std::size_t r = 1;
      while (i + (r + 1) * p <= calls.size() && same(i, i + r * p, p)) ++r;
      if (r >= MinPasses) body = p, passes = r;
    }
    if (body == 0) {
      sites.push_back(i++);
      continue;
    }
    for (std::size_t k = 0; k < body; ++k) sites.push_back(i + k);
    for (std::size_t k = 0; k < body; ++k) sites.push_back(i + (passes - 1) * body + k);
    i += passes * body;
  }
  return sites;
}

// Whether a call of the row counts towards a fault run's call number with
// that action: a fail run counts the calls that can fail, a partial result
// the reads and writes (the writes alone for a write of none), the others
// every call.
inline bool CountsTowards(FaultAction action, const FaultState& state, uint8_t row) {
  switch (action) {
    case FaultAction::Fail: return state.RowCanFail[row] != 0;
    case FaultAction::Short:
    case FaultAction::Eintr: return state.RowTransfer[row] != 0;
    case FaultAction::Zero: return state.RowTransfer[row] == WriteRow;
    default: return true;
  }
}

// The calls a fault loop's shard hits, by their number among the calls a
// run with that action counts: every call in turn (n, n + Shards, ... until
// a run ends with the fault unfired), or, with MORALFIX_FAULT_CALLS=sites,
// those of the call sites of a count run of the same game, after which
// comes 0, a run that fails nothing; a sweep may ask for the call sites
// whatever the build asks. A fail run counts the calls that can
// fail alone (CountsTowards).
class CallsInTurn {
 public:
  CallsInTurn(int shard, FaultAction action, const std::function<FaultState()>& countRun, bool bySite = BySite())
      : next_(shard + 1) {
    if (!bySite) return;
    bySite_ = true;
    FaultState state = countRun();
    EXPECT_LE(state.Recorded, static_cast<uint64_t>(MaxRecordedCalls)) << "a run of more calls than are recorded";
    std::vector<uint8_t> calls = CallsOf(state);
    std::vector<unsigned long> numbers(calls.size());
    unsigned long counted = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) numbers[i] = CountsTowards(action, state, calls[i]) ? ++counted : 0;
    std::vector<std::size_t> sites = CallSites(calls);
    for (std::size_t i = static_cast<std::size_t>(shard); i < sites.size(); i += Shards)
      if (numbers[sites[i]] != 0) sites_.push_back(numbers[sites[i]]);
  }
  // Whether the build asks for the call sites alone (MORALFIX_FAULT_CALLS=sites).
  static bool BySite() {
    const char* asked = std::getenv("MORALFIX_FAULT_CALLS");
    return asked != nullptr && std::strcmp(asked, "sites") == 0;
  }
  unsigned long First() { return Next(0); }
  unsigned long Next(unsigned long n) {
    if (!bySite_) return n == 0 ? next_ : n + Shards;
    return at_ < sites_.size() ? sites_[at_++] : 0;
  }

 private:
  unsigned long next_;
  bool bySite_ = false;
  std::vector<unsigned long> sites_;
  std::size_t at_ = 0;
};

// The data files as a stop at any point may leave them: each one whole, in
// its old form or its new one, and every planet record fixed or untouched.
inline void ExpectNothingLostOrTorn(const TempDir& dir, const std::string& where) {
  const Reference& ref = CleanResult();
  std::string users = dir.Read("USERS.VT");
  EXPECT_TRUE(users == LegacyUsers() || users == ref.Users) << where << ": USERS.VT of " << users.size() << " bytes";
  std::string planets = dir.Read("PLANETS.VT");
  if (planets != LegacyPlanets()) {
    ASSERT_EQ(planets.size(), ref.Planets.size()) << where << ": PLANETS.VT";
    for (int i = 0; i < 100; ++i) {
      std::string record = planets.substr(i * 256, 256);
      EXPECT_TRUE(record == ref.Planets.substr(i * 256, 256) || record == ref.ConvertedPlanets.substr(i * 256, 256))
          << where << ": planet record " << i << " is torn";
    }
  }
  // Where a link leads to an alliance file not yet made, there is none.
  if (std::filesystem::exists(dir / "ALLIES.DAT")) {
    EXPECT_TRUE(dir.Read("ALLIES.DAT") == ref.Allies) << where << ": ALLIES.DAT is not whole";
  }
}

inline void ExpectACleanRunFinishesTheWork(const TempDir& dir, const std::string& where) {
  const Reference& ref = CleanResult();
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(r.Status, 0) << where << ": the clean run afterwards: " << r.Err;
  for (auto [name, expected] :
       {std::pair{"USERS.VT", &ref.Users}, std::pair{"PLANETS.VT", &ref.Planets}, std::pair{"ALLIES.DAT", &ref.Allies}})
    EXPECT_TRUE(dir.Read(name) == *expected) << where << ": " << name << " differs from a clean run's";
  for (const char* temp : {"USERS.TMP", "PLANETS.TMP", "ALLIES.TMP"})
    EXPECT_FALSE(dir.Exists(temp)) << where << ": " << temp << " left behind";
}

// One call of a traced run (fault-run --trace): its number among every call,
// its row, and the names it is about.
struct TracedCall {
  unsigned long Number = 0;
  std::string Row, Name, Name2;
};

inline std::vector<TracedCall> ReadTrace(const std::filesystem::path& path) {
  std::vector<TracedCall> calls;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    TracedCall call;
    std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
    call.Number = std::stoul(line.substr(0, a));
    call.Row = line.substr(a + 1, b - a - 1);
    call.Name = line.substr(b + 1, c - b - 1);
    call.Name2 = line.substr(c + 1);
    calls.push_back(call);
  }
  return calls;
}

// The statuses the manual page documents.
inline bool DocumentedStatus(int status) {
  for (int documented : {0, 2, 3, 4, 5, 99, 100, 101, 106, 150, 160, 161, 162, 255})
    if (status == documented) return true;
  return false;
}

// Standard error as the manual page has it for a run's status: nothing for
// 0; the line that says what failed alone for 99 and 255; else the run-time
// error line before it.
inline bool ErrorOutputOf(const std::string& err, int status) {
  if (status == 0) return err.empty();
  if (status == 99 || status == 255)
    return !WhatFailed(err, status).empty() && std::count(err.begin(), err.end(), '\n') == 1;
  return IsErrorLine(err, status);
}
