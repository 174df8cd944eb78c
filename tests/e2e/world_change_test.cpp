// The world changed under a run between a look and its use, at every host
// call in turn: a hard link to a file outside the game, a link of another
// user, a FIFO, or another writer's file put in place of the name the call
// is about. The run ends with a status the manual page documents, never
// waits on the FIFO, and nothing outside the game changes. And every read
// and write given a partial result in turn: fewer bytes, a write of none, a
// call cut off by a signal; the run retries, or ends with a documented
// status, and nothing is lost.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <iostream>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/board_fixture.h"
#include "e2e/fault_sweep.h"
#include "e2e/fixture.h"
#include "support/host_faults.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// A run that has not ended by then waits on something: a FIFO, most likely.
constexpr int RunBoundMs = 10000;
// The failing runs a shard reports before it stops.
constexpr int FailuresReported = 5;

// The failed checks of the test so far.
int FailuresSoFar() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failed += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The old game with a debug log to make, in a directory of root's that the
// game's group may write (so that a member may plant what the changes
// plant, and a root run stays root: the case the hard-link rule is for),
// and a file outside it, as large as a planet file, that no run may touch.
struct World {
  TempDir Game, Outside, States;
  fs::path Secret() const { return Outside / "secret"; }
  fs::path StatePath() const { return States / "fault.state"; }
  // The outside file's link count and change time right after the change
  // linked it into the game ("%h %.9Z").
  fs::path LinkedStat() const { return States / "linked.stat"; }
  std::string GamePath() const { return fs::canonical(Game.Path).string(); }

  World() {
    LayOldGame(Game);
    board::Own(Game.Path, 0, board::GameGroup, 0775);
    Outside.Write("secret", PlanetFileBytes(100));
    board::Own(Secret(), 0, 0, 0644);
  }
};

// What a run may not change of the outside file.
struct Facts {
  std::string Bytes, Names;
  struct stat St {};
};

Facts FactsOf(const World& world) {
  return {world.Outside.Read("secret"), world.Outside.Names(), board::StatOf(world.Secret())};
}

std::string Time(const timespec& t) {
  char text[48];
  std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(t.tv_sec), t.tv_nsec);
  return text;
}

// What changed of the outside file: its bytes, size, mode, owner, inode,
// modification time, change time, or a file made beside it. Linking it into
// the game changes its link count and change time; the game's link moving
// or going again (a rename of it, or over it) does too, which is no change
// of the file: its change time counts while that link stands where it was
// put.
std::string OutsideChanges(const World& world, const Facts& before) {
  Facts now = FactsOf(world);
  std::string changes;
  auto differs = [&](bool same, const std::string& what) {
    if (!same) changes += " " + what;
  };
  differs(now.Bytes == before.Bytes, "bytes");
  differs(now.St.st_size == before.St.st_size, "size " + std::to_string(now.St.st_size));
  differs(now.St.st_mode == before.St.st_mode, "mode");
  differs(now.St.st_uid == before.St.st_uid && now.St.st_gid == before.St.st_gid, "owner");
  differs(now.St.st_ino == before.St.st_ino, "inode (replaced)");
  differs(Time(now.St.st_mtim) == Time(before.St.st_mtim), "mtime");
  differs(now.Names == before.Names, "files beside it: " + now.Names);
  std::string ctime = Time(before.St.st_ctim);
  nlink_t links = before.St.st_nlink;
  bool linkStands = true;
  std::ifstream linked(world.LinkedStat());
  std::string name;
  if (unsigned long count = 0; linked >> count >> ctime && linked >> std::ws && std::getline(linked, name)) {
    links = count;
    struct stat st = board::StatOf(name);
    linkStands = st.st_ino == now.St.st_ino && st.st_dev == now.St.st_dev;
  }
  differs(now.St.st_nlink <= links, "links " + std::to_string(now.St.st_nlink));
  if (linkStands) differs(Time(now.St.st_ctim) == ctime, "ctime");
  return changes;
}

enum class Change { HardLink, ForeignLink, Fifo, OtherWriter };

const char* NameOf(Change change) {
  switch (change) {
    case Change::HardLink: return "HardLinkToAFileOutside";
    case Change::ForeignLink: return "LinkOfAnotherUser";
    case Change::Fifo: return "Fifo";
    case Change::OtherWriter: return "FileOfAnotherWriter";
  }
  return "";
}

// The shell command that makes the change in place of the name the call is
// about, when that is a name in the game directory: whatever file stands
// there goes, and the hard link, the member's link to the outside file, a FIFO, or
// a member's file of one line takes its place.
std::string CommandFor(Change change, const World& world) {
  std::string command = "n=\"${FAULT_CALL_NAME#" + Quoted(world.GamePath()) +
                        "/}\"; case \"$n\" in \"$FAULT_CALL_NAME\"|*/*|.|..|*' (deleted)') exit 0;; esac; ";
  std::string member = std::to_string(board::SysopUser) + ":" + std::to_string(board::GameGroup);
  switch (change) {
    case Change::HardLink:
      return command + "ln -f -- " + Quoted(world.Secret()) + " \"$FAULT_CALL_NAME\" && stat -c '%h %.9Z' -- " +
             Quoted(world.Secret()) + " > " + Quoted(world.LinkedStat()) + " && echo \"$FAULT_CALL_NAME\" >> " +
             Quoted(world.LinkedStat());
    case Change::ForeignLink:
      return command + "ln -sf -- " + Quoted(world.Secret()) + " \"$FAULT_CALL_NAME\" && chown -h " + member +
             " -- \"$FAULT_CALL_NAME\"";
    case Change::Fifo: return command + "rm -f -- \"$FAULT_CALL_NAME\" && mkfifo -- \"$FAULT_CALL_NAME\"";
    case Change::OtherWriter:
      return command + "rm -f -- \"$FAULT_CALL_NAME\" && printf 'NODE 1\\r\\n' > \"$FAULT_CALL_NAME\" && chown " +
             member + " -- \"$FAULT_CALL_NAME\"";
  }
  return command;
}

// The calls of a run of the world that are about a name in the game
// directory, by their number among every call, at the run's call sites
// (every call outside the record loops, the first and last pass of each
// loop: the passes between are the same calls of other records): this
// shard's share of them.
std::vector<unsigned long> CallsAboutGameNames(int shard) {
  World world;
  fs::path trace = world.States / "calls.trace";
  RunProgram(FaultRunPath,
             {world.StatePath().string(), "count", "0", "--trace", trace.string(), "--hardlinks-unguarded", "/DEBUG"},
             world.Game.Path);
  FaultState state = ReadState(world.StatePath());
  std::vector<bool> atSite(state.Recorded + 1, false);
  for (std::size_t site : CallSites(CallsOf(state))) atSite[site + 1] = true;
  std::string prefix = world.GamePath() + "/";
  std::vector<unsigned long> about;
  for (const TracedCall& call : ReadTrace(trace)) {
    if (!call.Name.starts_with(prefix) || call.Number >= atSite.size() || !atSite[call.Number]) continue;
    std::string rest = call.Name.substr(prefix.size());
    if (rest.empty() || rest == "." || rest.find('/') != std::string::npos || rest.ends_with(" (deleted)")) continue;
    about.push_back(call.Number);
  }
  EXPECT_GT(about.size(), 60u) << "a run of the old game is about its files at a hundred call sites";
  std::vector<unsigned long> share;
  for (std::size_t i = static_cast<std::size_t>(shard); i < about.size(); i += Shards) share.push_back(about[i]);
  return share;
}

class WorldChangedAtEveryCall : public ::testing::TestWithParam<std::tuple<Change, int>> {};

TEST_P(WorldChangedAtEveryCall, EndsWithADocumentedStatusAndLeavesWhatIsOutside) {
  if (WindowsPrograms()) GTEST_SKIP() << "the changes are links, FIFOs and owners of the Linux host";
  if (!FaultSweepSelected("world")) GTEST_SKIP() << "MORALFIX_FAULT_SWEEPS leaves out the world's changes";
  if (!board::Root()) GTEST_SKIP() << "the changes give files to another user, and the run is root's";
  auto [change, shard] = GetParam();
  int failing = 0;
  unsigned long runs = 0;
  for (unsigned long n : CallsAboutGameNames(shard)) {
    World world;
    const Facts before = FactsOf(world);
    RunOptions options;
    options.KillAfterMs = RunBoundMs;
    RunResult r = RunProgram(FaultRunPath,
                             {world.StatePath().string(), "run", std::to_string(n), "--command",
                              CommandFor(change, world), "--hardlinks-unguarded", "/DEBUG"},
                             world.Game.Path, options);
    FaultState state = ReadState(world.StatePath());
    ++runs;
    std::string problems;
    if (!state.Fired) problems += " the call was not reached;";
    if (r.Status == 128 + 9) problems += " it waited until it was killed;";
    else if (r.Status == 128 + 6) problems += " the change could not be made;";
    else if (!DocumentedStatus(r.Status)) problems += " an undocumented status;";
    else if (!ErrorOutputOf(r.Err, r.Status)) problems += " standard error is not as the status has it;";
    if (std::string changes = OutsideChanges(world, before); !changes.empty())
      problems += " the file outside changed:" + changes + ";";
    if (problems.empty()) continue;
    ADD_FAILURE() << NameOf(change) << " at call " << n << " (" << state.Kind << " " << state.Name << "): status "
                  << r.Status << ":" << problems << "\n"
                  << r.Err;
    if (++failing >= FailuresReported || r.Status == 128 + 9) break;
  }
  std::cout << NameOf(change) << ", shard " << shard << ": " << runs << " runs\n";
}

INSTANTIATE_TEST_SUITE_P(Changes, WorldChangedAtEveryCall,
                         ::testing::Combine(::testing::Values(Change::HardLink, Change::ForeignLink, Change::Fifo,
                                                              Change::OtherWriter),
                                            ::testing::Range(0, Shards)),
                         [](const auto& info) {
                           return std::string(NameOf(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

// Every read and write of a run of the old game with its debug log, given a
// partial result in turn: fewer bytes and EINTR at every call, a write of
// none at the call sites (the writes of the record loops are the same
// write of other records).
class EveryReadAndWrite : public ::testing::TestWithParam<std::tuple<FaultAction, int>> {};

const char* NameOf(FaultAction action) {
  switch (action) {
    case FaultAction::Short: return "Short";
    case FaultAction::Zero: return "Zero";
    case FaultAction::Eintr: return "Eintr";
    default: return "Other";
  }
}

const char* WordOf(FaultAction action) {
  switch (action) {
    case FaultAction::Short: return "short";
    case FaultAction::Zero: return "zero";
    default: return "eintr";
  }
}

// Standard output of a clean run of the old game with its debug log.
const std::string& CleanOutput() {
  static const std::string out = [] {
    TempDir dir;
    LayOldGame(dir);
    RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    return r.Out;
  }();
  return out;
}

// A debug log of one run: an empty line and the start line, whole.
bool WholeDebugLog(const std::string& log) {
  static const std::regex form(
      "\r\nDEBUG STARTED \\([A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\) for [^\r\n]*\r\n");
  return std::regex_match(log, form);
}

TEST_P(EveryReadAndWrite, RetriesOrEndsWithADocumentedStatusAndLosesNothing) {
  if (WindowsPrograms()) GTEST_SKIP() << "the partial results are given to the calls of the Linux host layer";
  if (!FaultSweepSelected("short")) GTEST_SKIP() << "MORALFIX_FAULT_SWEEPS leaves out the partial results";
  auto [action, shard] = GetParam();
  const Reference& ref = CleanResult();
  const std::string& cleanOut = CleanOutput();
  auto countRun = [] {
    TempDir dir;
    LayOldGame(dir);
    TempDir states;
    RunProgram(FaultRunPath, {(states / "fault.state").string(), "count", "0", "/DEBUG"}, dir.Path);
    return ReadState(states / "fault.state");
  };
  CallsInTurn turn(shard, action, countRun, action == FaultAction::Zero || CallsInTurn::BySite());
  int failing = 0;
  std::map<int, unsigned long> statuses;
  for (unsigned long n = turn.First();; n = turn.Next(n)) {
    const int failedBefore = FailuresSoFar();
    TempDir dir;
    LayOldGame(dir);
    TempDir states;
    RunOptions options;
    options.KillAfterMs = RunBoundMs;
    RunResult r =
        RunProgram(FaultRunPath, {(states / "fault.state").string(), WordOf(action), std::to_string(n), "/DEBUG"},
                   dir.Path, options);
    FaultState state = ReadState(states / "fault.state");
    std::string where =
        std::string(WordOf(action)) + " at call " + std::to_string(n) + " (" + state.Kind + " " + state.Name + ")";
    if (!state.Fired) {
      EXPECT_EQ(r.Status, 0) << where << ": " << r.Err;
      break;
    }
    ++statuses[r.Status];
    if (r.Status == 0) {
      EXPECT_EQ(r.Err, "") << where;
      EXPECT_EQ(r.Out, cleanOut) << where << ": standard output differs from a clean run's";
      for (auto [name, expected] : {std::pair{"USERS.VT", &ref.Users}, std::pair{"PLANETS.VT", &ref.Planets},
                                    std::pair{"ALLIES.DAT", &ref.Allies}})
        EXPECT_TRUE(dir.Read(name) == *expected) << where << ": " << name << " differs from a clean run's";
      EXPECT_TRUE(WholeDebugLog(dir.Read("DEBUG.LOG"))) << where << ": DEBUG.LOG is " << Escaped(dir.Read("DEBUG.LOG"));
    } else {
      EXPECT_TRUE(DocumentedStatus(r.Status)) << where << ": status " << r.Status;
      EXPECT_TRUE(IsErrorLine(r.Err, r.Status)) << where << ": " << r.Err;
      ExpectNothingLostOrTorn(dir, where);
      ExpectACleanRunFinishesTheWork(dir, where);
    }
    for (const char* temp : {"USERS.TMP", "PLANETS.TMP", "ALLIES.TMP"})
      EXPECT_FALSE(dir.Exists(temp)) << where << ": " << temp << " left behind";
    if (FailuresSoFar() > failedBefore && ++failing >= FailuresReported) break;
  }
  std::cout << WordOf(action) << ", shard " << shard << ":";
  for (auto [status, count] : statuses) std::cout << " status " << status << " x" << count;
  std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Results, EveryReadAndWrite,
                         ::testing::Combine(::testing::Values(FaultAction::Short, FaultAction::Zero,
                                                              FaultAction::Eintr),
                                            ::testing::Range(0, Shards)),
                         [](const auto& info) {
                           return std::string(NameOf(std::get<0>(info.param))) + "_" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
