// A game file reached one way and decided on what was opened: a hard link
// put in place of a file between the run's look and its create, a link the
// run refuses, folders spelled in another case, a stale read-only temporary
// file, another writer's file made since the search, a failure on the way
// to a linked file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/board_fixture.h"
#include "e2e/fault_sweep.h"
#include "e2e/fixture.h"
#include "e2e/game_fixture.h"
#include "support/host_faults.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A debug log of one run: an empty line and the start line.
const std::regex OneRunsLog(
    "\r\nDEBUG STARTED \\([A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\) for [^\r\n]*\r\n");

// The calls of a traced fault run about DEBUG.LOG in the game directory
// that come before the first write to it (and after call `after`).
std::vector<TracedCall> CallsBeforeTheLogsFirstWrite(const fs::path& trace, const fs::path& game,
                                                     unsigned long after = 0) {
  std::string log = (fs::canonical(game) / "DEBUG.LOG").string();
  std::vector<TracedCall> calls;
  for (const TracedCall& call : ReadTrace(trace)) {
    if (call.Name != log || call.Number <= after) continue;
    if (call.Row == "pwrite" || call.Row == "write") break;
    calls.push_back(call);
  }
  return calls;
}

// Finding: a create emptied the file it found before it checked it. The
// run finds no DEBUG.LOG, a member makes one (a file of one link) before the
// run looks at it, then puts a hard link to a file outside the game in its
// place before the run opens it; the kernel does not guard hard links, and
// the root run works in a game directory that its group may write. Each
// such pair of calls about DEBUG.LOG: the file outside keeps every byte and
// the run ends with a documented status.
TEST(ChangedBetweenLookAndUse, AHardLinkInPlaceOfTheDebugLogBeforeItsCreateIsNeverEmptied) {
  if (WindowsPrograms()) GTEST_SKIP() << "hard links and a root run are Linux matters here";
  if (!board::Root()) GTEST_SKIP() << "the game directory is root's, writable by its group";
  struct World {
    TempDir Game, Outside, States;
    World() {
      LayOutGameDirectory(Game, true);
      board::Own(Game.Path, 0, board::GameGroup, 0775);
      Outside.Write("secret", PlanetFileBytes(100));
    }
  };
  auto run = [](const World& world, const std::vector<std::string>& faults) {
    std::vector<std::string> args{(world.States / "fault.state").string()};
    args.insert(args.end(), faults.begin(), faults.end());
    args.insert(args.end(), {"--hardlinks-unguarded", "/DEBUG"});
    RunOptions options;
    options.KillAfterMs = 10000;
    return RunProgram(FaultRunPath, args, world.Game.Path, options);
  };
  const std::string makeLog = "[ -e DEBUG.LOG ] || printf 'NODE 1\\r\\n' > DEBUG.LOG";
  std::vector<TracedCall> looks;
  {
    World world;
    run(world, {"count", "0", "--trace", (world.States / "trace").string()});
    looks = CallsBeforeTheLogsFirstWrite(world.States / "trace", world.Game.Path);
  }
  ASSERT_FALSE(looks.empty()) << "a run that makes DEBUG.LOG looks at it first";
  int pairs = 0;
  for (const TracedCall& look : looks) {
    std::vector<TracedCall> opens;
    {
      World world;
      run(world,
          {"run", std::to_string(look.Number), "--command", makeLog, "--trace", (world.States / "trace").string()});
      opens = CallsBeforeTheLogsFirstWrite(world.States / "trace", world.Game.Path, look.Number);
    }
    for (const TracedCall& open : opens) {
      World world;
      const std::string secret = world.Outside.Read("secret");
      RunResult r =
          run(world, {"run", std::to_string(look.Number), "--command", makeLog, "--then", std::to_string(open.Number),
                      "ln -f -- " + Quoted(world.Outside / "secret") + " DEBUG.LOG"});
      FaultState state = ReadState(world.States / "fault.state");
      std::string where = "DEBUG.LOG made at call " + std::to_string(look.Number) + " (" + look.Row +
                          "), the hard link put in its place at call " + std::to_string(open.Number) + " (" + open.Row +
                          ")";
      EXPECT_TRUE(state.ThenFired) << where;
      pairs += state.ThenFired;
      std::string now = world.Outside.Read("secret");
      EXPECT_TRUE(now == secret) << where << ": the file outside the game is now " << now.size() << " bytes";
      EXPECT_TRUE(DocumentedStatus(r.Status)) << where << ": status " << r.Status;
      EXPECT_TRUE(ErrorOutputOf(r.Err, r.Status)) << where << ": " << r.Err;
    }
  }
  EXPECT_GT(pairs, 0) << "no call about DEBUG.LOG stands between its look and its open";
}

// Finding: another writer's DEBUG.LOG made between the run's search and its
// create ended the run with 162, a failure of the system. At each call about
// DEBUG.LOG before the run first writes it (its create's openat among them),
// counted in its row: the run ends 0, the log holds this run's lines, after
// the other writer's line where the run found the file there.
TEST(ChangedBetweenLookAndUse, ADebugLogMadeByAnotherWriterBeforeItsCreateIsWritten) {
  if (WindowsPrograms()) GTEST_SKIP() << "the calls are the Linux host layer's";
  std::vector<TracedCall> calls;
  {
    TempDir dir, states;
    LayOutGameDirectory(dir, true);
    RunProgram(FaultRunPath,
               {(states / "fault.state").string(), "count", "0", "--trace", (states / "trace").string(), "/DEBUG"},
               dir.Path);
    calls = CallsBeforeTheLogsFirstWrite(states / "trace", dir.Path);
    std::vector<TracedCall> all = ReadTrace(states / "trace");
    // Each call by its number among the calls of its row.
    for (TracedCall& call : calls)
      call.Number = static_cast<unsigned long>(std::count_if(all.begin(), all.begin() + static_cast<long>(call.Number),
                                                             [&](const TracedCall& c) { return c.Row == call.Row; }));
  }
  ASSERT_FALSE(calls.empty());
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const TracedCall& c) { return c.Row == "openat"; }))
      << "the create of DEBUG.LOG opens it in the game directory's handle";
  for (const TracedCall& call : calls) {
    TempDir dir, states;
    LayOutGameDirectory(dir, true);
    RunResult r = RunProgram(FaultRunPath,
                             {(states / "fault.state").string(), "run", std::to_string(call.Number), "--call", call.Row,
                              "--command", "[ -e DEBUG.LOG ] || printf 'NODE 1\\r\\n' > DEBUG.LOG", "/DEBUG"},
                             dir.Path);
    std::string where = "DEBUG.LOG made before " + call.Row + " call " + std::to_string(call.Number);
    EXPECT_TRUE(ReadState(states / "fault.state").Fired) << where;
    EXPECT_EQ(r.Status, 0) << where << ": " << r.Err;
    EXPECT_EQ(r.Err, "") << where;
    std::string log = dir.Read("DEBUG.LOG");
    if (log.starts_with("NODE 1\r\n")) log.erase(0, 8);
    EXPECT_TRUE(std::regex_match(log, OneRunsLog)) << where << ": DEBUG.LOG is " << Escaped(dir.Read("DEBUG.LOG"));
  }
}

// Finding: a new file took its mode through a link the run refuses, or from
// a device. The game's planet file is a link to /dev/null and there is no
// ALLIES.DAT; a root run with the umask 022 in a root directory that the
// game's group may write. A member's link (uid 40003) lends no mode: the
// alliance file, made first as the run always makes it, takes 0666 less the
// umask, and the run then ends 5 at the link, saying whose it is. A root's
// link is followed, but the device gives no mode: ALLIES.DAT takes the user
// file's (0660 here), or, with none, 0666 less the umask; the run goes on to
// its first planet, which the device cannot give (100).
TEST(NewFileMode, NeverTakenThroughARefusedLinkNorFromADevice) {
  if (WindowsPrograms()) GTEST_SKIP() << "links and modes are Linux matters here";
  if (!board::Root()) GTEST_SKIP() << "the link is given to another user";
  struct Case {
    const char* What;
    unsigned LinkOwner;
    bool UserFile;
    int Status;
    mode_t AlliesMode;
  } cases[] = {
      {"a member's link", board::SysopUser, false, 5, 0644},
      {"root's link", 0, false, 100, 0644},
      {"root's link, with a user file of 0660", 0, true, 100, 0660},
  };
  board::Umask mask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TempDir dir;
    LayOutGameDirectory(dir);
    fs::remove(dir / "PLANETS.VT");
    board::Own(dir.Path, 0, board::GameGroup, 0775);
    fs::create_symlink("/dev/null", dir / "PLANETS.VT");
    ASSERT_EQ(lchown((dir / "PLANETS.VT").c_str(), c.LinkOwner, board::GameGroup), 0);
    if (c.UserFile) {
      dir.Write("USERS.VT", std::string(25600, '\0'));
      board::Own(dir / "USERS.VT", 0, board::GameGroup, 0660);
    }
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_TRUE(IsErrorLine(r.Err, c.Status)) << r.Err;
    for (const auto& entry : fs::directory_iterator(dir.Path)) {
      struct stat st = board::StatOf(entry.path());
      EXPECT_TRUE(S_ISLNK(st.st_mode) || (st.st_mode & S_IWOTH) == 0)
          << entry.path().filename() << " is others' to write";
    }
    EXPECT_EQ(board::StatOf(dir / "ALLIES.DAT").st_mode & 07777, c.AlliesMode);
    if (c.LinkOwner != 0) {
      EXPECT_EQ(WhatFailed(r.Err, 5), "open PLANETS.VT for writing: the link belongs to " +
                                          std::to_string(board::SysopUser) +
                                          ", not to the run's user, the game directory's owner or root");
    }
  }
}

// Finding: the folders of a DOS name were matched by their exact case. A
// star map named with a folder in UPDATE.VT is found whatever the case of
// the folder and the file, as the game's files are: the map is read from it.
TEST(FileNames, TheFoldersOfANameAreFoundRegardlessOfCase) {
  struct Case {
    const char* MapName;  // as UPDATE.VT names it
    const char* Folder;
    const char* File;
  } cases[] = {
      {"M\\A.VT", "m", "a.vt"},
      {"M\\A.VT", "m", "A.VT"},
      {"m\\a.vt", "M", "A.VT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.MapName + std::string(" with ") + c.Folder + "/" + c.File);
    TempDir dir;
    LayOutGameDirectory(dir, true);
    fs::remove(dir / "MAP-A.VT");
    dir.Write("UPDATE.VT", std::string("1\r\n") + c.MapName + "\r\n5\r\n");
    dir.MakeDirectory(c.Folder);
    std::string map = GameMapBytes();
    map[0] = 77;
    dir.Write(std::string(c.Folder) + "/" + c.File, map);
    RunResult r = RunProgram(StartupStatePath, {}, dir.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    if (r.Status != 0) continue;
    StartupState state = ParseStartupState(AsTested(StartupStatePath, r.Out));
    EXPECT_EQ(state["MapX[0]"], "77");
    EXPECT_EQ(state["MapY[99]"], "199");
    r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
  }
}

// Finding: a stale read-only PLANETS.TMP or USERS.TMP was deleted and the
// conversion went on. As DOS's create over a read-only file, the run ends 5
// after the conversion's message, saying so, the old file and the stale one
// kept as they were; as root and as the game's owner alike. ALLIES.TMP,
// which only this program makes, is still removed when stale.
TEST(StaleTemporaryFile, AReadOnlyOneOfTheConversionsEndsTheRunWith5) {
  if (WindowsPrograms()) GTEST_SKIP() << "the runs as root and as the owner are Linux matters here";
  if (!board::Root()) GTEST_SKIP() << "the game is given to its owner";
  struct Case {
    const char* Who;
    int Uid;
    const char* Temp;
    int Status;
    const char* Out;
    const char* WhatFailed;
  } cases[] = {
      {"root", -1, "PLANETS.TMP", 5, "New Planet File Format: Converting\n",
       "create PLANETS.TMP to replace PLANETS.VT: a PLANETS.TMP is there and is read-only"},
      {"root", -1, "USERS.TMP", 5, "New User File Format: Converting\n",
       "create USERS.TMP to replace USERS.VT: a USERS.TMP is there and is read-only"},
      {"the owner", static_cast<int>(board::SysopUser), "PLANETS.TMP", 5, "New Planet File Format: Converting\n",
       "create PLANETS.TMP to replace PLANETS.VT: a PLANETS.TMP is there and is read-only"},
      {"the owner", static_cast<int>(board::SysopUser), "USERS.TMP", 5, "New User File Format: Converting\n",
       "create USERS.TMP to replace USERS.VT: a USERS.TMP is there and is read-only"},
      {"root", -1, "ALLIES.TMP", 0, nullptr, nullptr},
      {"the owner", static_cast<int>(board::SysopUser), "ALLIES.TMP", 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Temp) + ", a run of " + c.Who);
    TempDir dir;
    WriteGameFiles(dir);
    const std::string temp = c.Temp;
    if (temp == "PLANETS.TMP") dir.Write("PLANETS.VT", LegacyPlanets());
    else dir.Write("PLANETS.VT", PlanetFileBytes(100));
    if (temp == "USERS.TMP") dir.Write("USERS.VT", LegacyUsers());
    if (temp == "ALLIES.TMP") fs::remove(dir / "ALLIES.DAT");
    dir.Write(temp, "stale");
    const std::string before = dir.Read("PLANETS.VT") + (dir.Exists("USERS.VT") ? dir.Read("USERS.VT") : "");
    unsigned owner = c.Uid < 0 ? 0 : static_cast<unsigned>(c.Uid);
    board::Own(dir.Path, owner, board::GameGroup, 0775);
    for (const auto& entry : fs::directory_iterator(dir.Path)) board::Own(entry.path(), owner, board::GameGroup, 0664);
    board::Own(dir / temp, owner, board::GameGroup, 0444);
    RunOptions options;
    options.Uid = c.Uid;
    options.Gid = c.Uid < 0 ? -1 : static_cast<int>(board::GameGroup);
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path, options);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    if (c.Status == 0) {
      EXPECT_EQ(r.Err, "");
      EXPECT_FALSE(dir.Exists(temp)) << temp << " left behind";
      EXPECT_EQ(dir.Read("ALLIES.DAT").size(), 1400u);
      continue;
    }
    EXPECT_EQ(r.Out, c.Out);
    EXPECT_TRUE(IsErrorLine(r.Err, 5)) << r.Err;
    EXPECT_EQ(WhatFailed(r.Err, 5), c.WhatFailed) << r.Err;
    EXPECT_EQ(dir.Read("PLANETS.VT") + (dir.Exists("USERS.VT") ? dir.Read("USERS.VT") : ""), before)
        << "the old file is not kept";
    EXPECT_EQ(dir.Read(temp), "stale");
    EXPECT_EQ(board::StatOf(dir / temp).st_mode & 07777, 0444u);
  }
}

// And the run's own PLANETS.TMP is never read-only, whatever the umask: a
// run killed at each of the first calls about it under the umask 0277
// leaves it, where it is there, with the owner's write bit, and the old
// planet file whole.
TEST(StaleTemporaryFile, TheRunsOwnIsWritableByItsOwnerWhateverTheUmask) {
  if (WindowsPrograms()) GTEST_SKIP() << "the calls are the Linux host layer's";
  // The old planet file, and a fault run of it under the umask 0277.
  auto run = [](const TempDir& dir, const TempDir& states, const std::vector<std::string>& fault) {
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", LegacyPlanets());
    std::vector<std::string> args{(states / "fault.state").string()};
    args.insert(args.end(), fault.begin(), fault.end());
    board::Umask mask(0277);
    return RunProgram(FaultRunPath, args, dir.Path);
  };
  std::vector<TracedCall> calls;
  {
    TempDir dir, states;
    RunResult r = run(dir, states, {"count", "0", "--trace", (states / "trace").string()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    std::string temp = (fs::canonical(dir.Path) / "PLANETS.TMP").string();
    for (const TracedCall& call : ReadTrace(states / "trace"))
      if (call.Name == temp && calls.size() < 4) calls.push_back(call);
  }
  ASSERT_FALSE(calls.empty()) << "the conversion writes PLANETS.TMP";
  int left = 0;
  for (const TracedCall& call : calls) {
    for (unsigned long n : {call.Number, call.Number + 1}) {
      TempDir dir, states;
      RunResult r = run(dir, states, {"kill", std::to_string(n)});
      std::string where = "killed at call " + std::to_string(n) + " (" + ReadState(states / "fault.state").Kind + ")";
      EXPECT_EQ(r.Status, 128 + 9) << where;
      EXPECT_EQ(dir.Read("PLANETS.VT"), LegacyPlanets()) << where;
      if (!dir.Exists("PLANETS.TMP")) continue;
      ++left;
      EXPECT_NE(board::StatOf(dir / "PLANETS.TMP").st_mode & S_IWUSR, 0u) << where << ": PLANETS.TMP is left read-only";
    }
  }
  EXPECT_GT(left, 0) << "no run was killed while PLANETS.TMP was there";
}

// Finding: a failure line named a folder on the way instead of the file.
// PLANETS.VT is a link three folders deep, to an old planet file beside the
// game's directory, and the run may hold 6 files open: the replacement's
// create fails on the way, and the line names the file to be made and,
// apart, the folder where the way failed.
TEST(FailureLine, NamesTheFileAndApartTheFolderWhereTheWayFailed) {
  if (WindowsPrograms()) GTEST_SKIP() << "links and the limit of open files are Linux matters here";
  TempDir parent;
  fs::create_directories(parent / "game");
  fs::create_directories(parent / "data/a/b");
  parent.Write("data/a/b/PLANETS.VT", LegacyPlanets());
  fs::path game = parent / "game";
  parent.Write("game/VANTORRA.CFG", GameConfigText);
  parent.Write("game/UPDATE.VT", GameUpdateText);
  parent.Write("game/MAP-A.VT", GameMapBytes());
  parent.Write("game/ALLIES.DAT", GameAllianceBytes());
  fs::create_symlink("../data/a/b/PLANETS.VT", game / "PLANETS.VT");
  RunOptions options;
  options.OpenFileLimit = 6;
  RunResult r = RunProgram(MoralfixPath, {}, game, options);
  EXPECT_EQ(r.Status, 4) << r.Err;
  EXPECT_EQ(r.Out, "New Planet File Format: Converting\n");
  EXPECT_TRUE(IsErrorLine(r.Err, 4)) << r.Err;
  EXPECT_EQ(WhatFailed(r.Err, 4),
            "create PLANETS.TMP (../data/a/b/PLANETS.TMP) to replace PLANETS.VT: ../data: Too many open files")
      << r.Err;
  EXPECT_TRUE(fs::is_symlink(game / "PLANETS.VT"));
  EXPECT_FALSE(fs::exists(parent / "data/a/b/PLANETS.TMP"));
  EXPECT_EQ(parent.Read("data/a/b/PLANETS.VT"), LegacyPlanets()) << "the old file is not kept";
}

}  // namespace
