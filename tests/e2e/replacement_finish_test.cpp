// A replacement finishes on what it made and what it checked: the new
// file's name still holds the file the run wrote, and the old file's name
// the file whose owner and mode were taken; else nothing is renamed, the run
// says so, and only its own new file goes. Two runs where the directory
// cannot be locked never put a half-written file in place. A link with other
// hard links is refused as a file with them is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/board_fixture.h"
#include "e2e/fault_sweep.h"
#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The number of the first call of a traced clean run of fault-run in `game`
// that is `row` about the game's file `name`; with `last`, of the last such
// call before the first `beforeRow` about that file.
unsigned long FirstCall(const TempDir& game, const TempDir& states, const std::vector<std::string>& switches,
                        const std::string& row, const std::string& name, const char* beforeRow = nullptr) {
  TempDir copy;
  for (const auto& entry : fs::directory_iterator(game.Path))
    fs::copy(entry.path(), copy / entry.path().filename().string());
  std::vector<std::string> args{(states / "trace.state").string(), "count", "0", "--trace",
                                (states / "trace").string()};
  args.insert(args.end(), switches.begin(), switches.end());
  RunProgram(FaultRunPath, args, copy.Path);
  std::string path = (fs::canonical(copy.Path) / name).string();
  unsigned long found = 0;
  for (const TracedCall& call : ReadTrace(states / "trace")) {
    if (call.Name != path) continue;
    if (beforeRow != nullptr && call.Row == beforeRow) return found;
    if (call.Row == row) found = call.Number;
    if (found != 0 && beforeRow == nullptr) return found;
  }
  return 0;
}

// A change made just before the finish of PLANETS.TMP's replacement looks
// at the names, before the rename: the run ends 5 saying what changed,
// PLANETS.VT is left as the change left it, and what another program put
// under PLANETS.TMP stays.
TEST(ReplacementFinish, ANameChangedBeforeTheRenameEndsTheRunAndRenamesNothing) {
  if (WindowsPrograms()) GTEST_SKIP() << "fault-run swaps the calls of the Linux host layer";
  struct Case {
    const char* Name;
    const char* Command;  // run in the game directory
    const char* Reason;
    const char* PlanetsAfter;  // empty: the old file's bytes
    const char* TempAfter;     // empty: none
  } cases[] = {
      {"PLANETS.TMP replaced by another file", "printf other > x && mv -f x PLANETS.TMP",
       "PLANETS.TMP is no longer the file this run wrote", "", "other"},
      {"PLANETS.TMP removed", "rm -f PLANETS.TMP", "PLANETS.TMP is no longer the file this run wrote", "", ""},
      {"PLANETS.VT replaced by another file", "printf other > x && mv -f x PLANETS.VT",
       "PLANETS.VT is no longer what it was when its replacement began", "other", ""},
      {"PLANETS.VT removed", "rm -f PLANETS.VT", "PLANETS.VT is no longer what it was when its replacement began",
       nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir game, states;
    LayOldGame(game);
    unsigned long rename = FirstCall(game, states, {}, "fstatat", "PLANETS.TMP", "renameat");
    ASSERT_GT(rename, 0u);
    RunResult r = RunProgram(FaultRunPath,
                             {(states / "fault.state").string(), "run", std::to_string(rename), "--command",
                              std::string("cd ") + Quoted(fs::canonical(game.Path)) + " && " + c.Command},
                             game.Path);
    EXPECT_EQ(r.Status, 5) << r.Err;
    EXPECT_TRUE(IsErrorLine(r.Err, 5)) << r.Err;
    EXPECT_EQ(WhatFailed(r.Err, 5), std::string("replace PLANETS.VT with PLANETS.TMP: ") + c.Reason) << r.Err;
    if (c.PlanetsAfter == nullptr) EXPECT_FALSE(game.Exists("PLANETS.VT"));
    else EXPECT_EQ(game.Read("PLANETS.VT"), *c.PlanetsAfter ? std::string(c.PlanetsAfter) : LegacyPlanets());
    if (*c.TempAfter) EXPECT_EQ(game.Read("PLANETS.TMP"), c.TempAfter);
    else EXPECT_FALSE(game.Exists("PLANETS.TMP")) << game.Names();
  }
}

// A root run where the kernel does not guard hard links: a hard link to a
// setuid and setgid file of another user's put in place of PLANETS.VT while
// it is converted is neither replaced nor lends its owner or mode; and a
// game file's own setuid, setgid and sticky bits never pass to its
// successor.
TEST(ReplacementFinish, OnlyPermissionBitsOfTheFileThatWasReadPass) {
  if (WindowsPrograms()) GTEST_SKIP() << "owners and modes are Linux matters here";
  if (!board::Root()) GTEST_SKIP() << "another user's file needs root";
  {
    TempDir game, outside, states;
    LayOldGame(game);
    outside.Write("setid", "someone else's");
    board::Own(outside / "setid", 4321, 4321, 06777);
    unsigned long write = FirstCall(game, states, {"--hardlinks-unguarded"}, "pwrite", "PLANETS.TMP");
    ASSERT_GT(write, 0u);
    RunResult r =
        RunProgram(FaultRunPath,
                   {(states / "fault.state").string(), "run", std::to_string(write), "--command",
                    "ln -f " + Quoted(outside / "setid") + " " + Quoted(fs::canonical(game.Path) / "PLANETS.VT"),
                    "--hardlinks-unguarded"},
                   game.Path);
    EXPECT_EQ(r.Status, 5) << r.Err;
    EXPECT_EQ(WhatFailed(r.Err, 5),
              "replace PLANETS.VT with PLANETS.TMP: PLANETS.VT is no longer what it was when its replacement began")
        << r.Err;
    struct stat st = board::StatOf(outside / "setid");
    EXPECT_EQ(st.st_mode & 07777, 06777u);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(outside.Read("setid"), "someone else's");
    EXPECT_FALSE(game.Exists("PLANETS.TMP"));
  }
  {
    TempDir game;
    LayOldGame(game);
    ASSERT_EQ(chmod((game / "PLANETS.VT").c_str(), 07664), 0);
    ASSERT_EQ(chmod((game / "USERS.VT").c_str(), 02640), 0);
    RunResult r = RunProgram(MoralfixPath, {}, game.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(board::StatOf(game / "PLANETS.VT").st_mode & 07777, 0664u);
    EXPECT_EQ(board::StatOf(game / "USERS.VT").st_mode & 07777, 0640u);
  }
}

// Where the directory cannot be locked, a second run that starts while the
// first writes one of its new files finds that file just written: it is
// left to the first run, the second ends 5 and says so, and the first ends
// 0 with every file converted and the old mode kept. A new file left an
// hour ago is stale, and goes.
TEST(UnlockedRuns, ARunThatMeetsAnotherRunsNewFileLeavesItAndSaysSo) {
  if (WindowsPrograms()) GTEST_SKIP() << "fault-run swaps the calls of the Linux host layer";
  if (RunByAnother(FaultRunPath)) GTEST_SKIP() << "the second run is started by a shell, which knows no emulator";
  TempDir clean;
  LayOldGame(clean);
  ASSERT_EQ(RunProgram(MoralfixPath, {}, clean.Path).Status, 0);
  for (const char* temp : {"USERS.TMP", "PLANETS.TMP"}) {
    SCOPED_TRACE(temp);
    TempDir game, states;
    LayOldGame(game);
    ASSERT_EQ(chmod((game / "PLANETS.VT").c_str(), 0660), 0);
    unsigned long write = FirstCall(game, states, {"--no-locks"}, "pwrite", temp);
    ASSERT_GT(write, 0u);
    fs::path second = states / "second";
    std::string command = "cd " + Quoted(fs::canonical(game.Path)) + " && " + Quoted(FaultRunPath) + " " +
                          Quoted(states / "second.state") + " count 0 --no-locks >" + Quoted(second) + ".out 2>" +
                          Quoted(second) + ".err; echo $? >" + Quoted(second) + ".status";
    RunResult r = RunProgram(
        FaultRunPath,
        {(states / "fault.state").string(), "run", std::to_string(write), "--no-locks", "--command", command},
        game.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(states.Read("second.status"), "5\n");
    std::string line = std::string("create ") + temp + " to replace " + (temp[0] == 'U' ? "USERS.VT" : "PLANETS.VT") +
                       ": a " + temp +
                       " changed in the last minute is there, perhaps another run's, and runs cannot"
                       " take turns here";
    EXPECT_EQ(WhatFailed(states.Read("second.err"), 5), line) << states.Read("second.err");
    for (const char* file : {"PLANETS.VT", "USERS.VT", "ALLIES.DAT"})
      EXPECT_EQ(game.Read(file), clean.Read(file)) << file;
    EXPECT_EQ(board::StatOf(game / "PLANETS.VT").st_mode & 07777, 0660u);
    EXPECT_FALSE(game.Exists(temp)) << game.Names();
  }
  TempDir game, states;
  LayOldGame(game);
  game.Write("PLANETS.TMP", "left by a run killed an hour ago");
  fs::last_write_time(game / "PLANETS.TMP", fs::file_time_type::clock::now() - std::chrono::hours(1));
  RunResult r = RunProgram(FaultRunPath, {(states / "fault.state").string(), "count", "0", "--no-locks"}, game.Path);
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_FALSE(game.Exists("PLANETS.TMP"));
}

// A root run where the kernel does not guard hard links: PLANETS.VT a hard
// link to a link of root's (one that any member could have linked there) is
// refused as a file with other links is, and what it leads to keeps its
// bytes.
TEST(LinksWithOtherHardLinks, AreNotFollowedByARootRun) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  if (!board::Root()) GTEST_SKIP() << "root's link and a root run";
  TempDir game, outside, states;
  WriteGameFiles(game);
  outside.Write("target", PlanetFileBytes(100));
  fs::create_symlink(outside / "target", outside / "link");
  ASSERT_EQ(::link((outside / "link").c_str(), (game / "PLANETS.VT").c_str()), 0);
  RunResult r =
      RunProgram(FaultRunPath, {(states / "fault.state").string(), "count", "0", "--hardlinks-unguarded"}, game.Path);
  EXPECT_EQ(r.Status, 5) << r.Err;
  EXPECT_TRUE(IsErrorLine(r.Err, 5)) << r.Err;
  EXPECT_NE(WhatFailed(r.Err, 5).find("PLANETS.VT"), std::string::npos) << r.Err;
  EXPECT_NE(WhatFailed(r.Err, 5).find("the link has other hard links, and the kernel does not keep them to files"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(outside.Read("target"), PlanetFileBytes(100));
}

}  // namespace
