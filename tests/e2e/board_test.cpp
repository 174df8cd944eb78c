// A game directory as boards lay them out: files that belong to the game's
// user and group, data kept behind links, runs from cron as root, two runs at
// once, output thrown away or cut short. The program's own files stay the
// game's, links stay links, nothing outside the game is written, and every
// failing end says what failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "e2e/board_fixture.h"
#include "support/run_program.h"

namespace {

using namespace board;

// A run as root on a game of the game's user, and a run of the sysop, a
// member of the game's group: the converted files keep their owner where
// the run may give it, and their group and mode always; ALLIES.DAT and
// DEBUG.LOG are made by the game's user when root runs.
TEST(BoardOwners, ConvertedFilesKeepTheirOwnerGroupAndMode) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows keeps a replaced file's security itself (ReplaceFile)";
  if (!Root()) GTEST_SKIP() << "giving files to other users needs root";
  struct Case {
    const char* Who;
    int Uid, Gid;
    std::vector<unsigned> Groups;
    mode_t Mode;
    unsigned ExpectedOwner;
  } cases[] = {
      {"root", -1, -1, {}, 0664, GameUser},
      {"root, private files", -1, -1, {}, 0600, GameUser},
      {"a member of the game's group",
       static_cast<int>(SysopUser),
       static_cast<int>(SysopGroup),
       {GameGroup},
       0664,
       SysopUser},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Who);
    TempDir dir;
    LayBoardGame(dir, c.Mode);
    RunOptions options;
    options.Uid = c.Uid;
    options.Gid = c.Gid;
    options.Groups = c.Groups;
    RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path, options);
    ASSERT_EQ(r.Status, 0) << r.Err;
    ExpectOwned(dir / "USERS.VT", c.ExpectedOwner, GameGroup, c.Mode);
    ExpectOwned(dir / "PLANETS.VT", c.ExpectedOwner, GameGroup, c.Mode);
    if (c.Uid < 0) {
      // New files are the game user's, in the directory's group, read and
      // write for the owner and the planet file's other bits.
      ExpectOwned(dir / "ALLIES.DAT", GameUser, GameGroup, 0600 | (c.Mode & 066));
      EXPECT_EQ(StatOf(dir / "DEBUG.LOG").st_uid, GameUser);
    }
    ExpectNoTemporaryFiles(dir.Path);
  }
}

// A root run in a directory of root's stays root's, as before.
TEST(BoardOwners, ARootRunInADirectoryOfRootsWorksAsRoot) {
  if (WindowsPrograms()) GTEST_SKIP() << "a Windows run works as the user who started it";
  if (!Root()) GTEST_SKIP() << "needs root";
  TempDir dir;
  LayOldGame(dir);
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(StatOf(dir / "ALLIES.DAT").st_uid, 0u);
  EXPECT_EQ(StatOf(dir / "PLANETS.VT").st_uid, 0u);
}

// Links planted in a game directory that the game's user may write, towards
// a file of root's outside the game: a root run works as the game's user,
// so none of them makes it write there.
TEST(BoardOwners, LinksPlantedInTheGameCannotMakeARootRunWriteOutsideIt) {
  if (WindowsPrograms()) GTEST_SKIP() << "links and a root run are Linux matters";
  if (!Root()) GTEST_SKIP() << "needs root";
  for (const char* planted : {"PLANETS.VT", "PLANETS.TMP", "DEBUG.LOG", "ALLIES.TMP"}) {
    SCOPED_TRACE(planted);
    TempDir outside;
    const std::string system = "a file of the system's own\n";
    outside.Write("passwd", system);
    Own(outside / "passwd", 0, 0, 0644);
    TempDir dir;
    LayBoardGame(dir, 0664);
    fs::remove(dir / planted);
    fs::create_symlink(outside / "passwd", dir / planted);
    RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path);
    EXPECT_EQ(Slurp(outside / "passwd"), system) << r.Out << r.Err;
    ExpectOwned(outside / "passwd", 0, 0, 0644);
    // A link of the program's own temporary name is no file of the game's:
    // it is taken away and the run goes on.
    EXPECT_EQ(r.Status, std::string(planted).find(".TMP") != std::string::npos ? 0 : 5) << r.Err;
  }
}

// A PLANETS.TMP left behind, as a file or as a link to another file, is
// the program's no longer: it goes, and what a link led to is untouched.
TEST(BoardTemporaryFiles, AStaleOneIsRemovedNeverWrittenThrough) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  for (bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link" : "a file");
    TempDir elsewhere;
    elsewhere.Write("keep", "someone else's\n");
    TempDir dir;
    LayOldGame(dir);
    if (link) fs::create_symlink(elsewhere / "keep", dir / "PLANETS.TMP");
    else dir.Write("PLANETS.TMP", std::string(30000, 'x'));
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(dir.Read("PLANETS.VT").size(), 25600u);
    EXPECT_EQ(elsewhere.Read("keep"), "someone else's\n");
    ExpectNoTemporaryFiles(dir.Path);
  }
}

// Five runs started at once on a game that needs both conversions take
// turns: each ends well, and the files are those of one run.
TEST(BoardTurns, FiveRunsAtOnceAllEndWellWithTheFilesOfOne) {
  TempDir reference;
  LayOldGame(reference);
  ASSERT_EQ(RunProgram(MoralfixPath, {}, reference.Path).Status, 0);
  TempDir dir;
  LayOldGame(dir);
  TempDir results;
  // Each run from a process of its own, all started before any is waited
  // for.
  std::vector<pid_t> runners;
  for (int i = 0; i < 5; ++i) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
      results.Write(std::to_string(i), std::to_string(r.Status) + "\n" + r.Err);
      _exit(0);
    }
    runners.push_back(pid);
  }
  for (pid_t pid : runners) waitpid(pid, nullptr, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(results.Read(std::to_string(i)), "0\n") << "run " << i;
  for (const char* name : {"USERS.VT", "PLANETS.VT", "ALLIES.DAT"})
    EXPECT_TRUE(dir.Read(name) == reference.Read(name)) << name;
  ExpectNoTemporaryFiles(dir.Path);
}

// A run waits for the one that holds the game directory, and goes on when
// it lets go; one that waits too long ends with 5 and says why.
TEST(BoardTurns, ARunWaitsForTheHolderAndGivesUpAfterItsTime) {
  if (WindowsPrograms()) GTEST_SKIP() << "the lock is held here with flock, which a Windows program does not see";
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  int held = open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  fs::path state = dir / ".." / (dir.Path.filename().string() + ".state");

  RunResult timedOut = RunProgram(FaultRunPath, {state.string(), "count", "0", "--lock-wait", "300"}, dir.Path);
  EXPECT_EQ(timedOut.Status, 5);
  EXPECT_TRUE(IsErrorLine(timedOut.Err, 5)) << timedOut.Err;
  EXPECT_EQ(FailureDirectory(timedOut.Err), DirectoryAsSeen(MoralfixPath, dir.Path));
  EXPECT_EQ(WhatFailed(timedOut.Err, 5), "lock the game directory: another run or a node has held it for 300 ms");
  EXPECT_EQ(timedOut.Out, "");
  EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));

  // The holder lets go after 400 ms: a process of its own shares the lock
  // and ends then.
  auto start = std::chrono::steady_clock::now();
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    usleep(400000);
    _exit(0);
  }
  close(held);
  RunResult waited = RunProgram(MoralfixPath, {}, dir.Path);
  waitpid(holder, nullptr, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_EQ(waited.Status, 0) << waited.Err;
  EXPECT_EQ(dir.Read("PLANETS.VT"), FixedPlanetFileBytes(PlanetFileBytes(100), 100));
  fs::remove(state);
}

// A file system that cannot lock (some network shares): the run goes on
// without taking turns, and the debug log says so.
TEST(BoardTurns, WithoutLocksTheRunGoesOnAndTheDebugLogSaysSo) {
  if (WindowsPrograms()) GTEST_SKIP() << "fault-run swaps the calls of the Linux host layer";
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  fs::path state = dir / "fault.state";
  RunResult r = RunProgram(
      FaultRunPath, {state.string(), "fail", "1", "--call", "flock", "--errno", std::to_string(ENOLCK), "/DEBUG"},
      dir.Path);
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_NE(dir.Read("DEBUG.LOG").find("The game directory cannot be locked here: runs at once do not take turns\r\n"),
            std::string::npos)
      << dir.Read("DEBUG.LOG");
  fs::remove(state);
}

// Standard output cut short or closed: a console write that fails ends with
// 101, also when the error lines meet the same broken pipe, and never with
// a signal; no game file takes the place of a closed stream.
TEST(BoardStreams, ABrokenOrClosedStandardOutputIsAlways101) {
  if (WindowsPrograms()) GTEST_SKIP() << "wine gives a Windows program no closed or broken standard streams";
  struct Case {
    const char* Name;
    bool Broken, BothToIt, Closed;
  } cases[] = {{"broken pipe", true, false, false},
               {"broken pipe for both streams (2>&1 | head -1)", true, true, false},
               {"closed (>&-)", false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetFileBytes(100));
    RunOptions options;
    options.StdoutBrokenPipe = c.Broken;
    options.StderrToStdout = c.BothToIt;
    options.StdoutClosed = c.Closed;
    RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path, options);
    EXPECT_EQ(r.Status, 101) << r.Err;
    EXPECT_TRUE(c.BothToIt ? r.Err.empty() : IsErrorLine(r.Err, 101)) << r.Err;
    EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
    EXPECT_EQ(dir.Read("DEBUG.LOG"), "");  // the run ended at its first console line
    EXPECT_EQ(dir.Read("ALLIES.DAT"), std::string(1400, '\0'));
  }
}

// What the last line of standard error says for each way a run can fail.
TEST(BoardFailures, EveryFailingEndSaysWhatFailed) {
  struct Case {
    const char* Name;
    void (*Lay)(const TempDir&);
    int Status;
    std::string What;
  } cases[] = {
      {"read-only PLANETS.VT",
       [](const TempDir& d) {
         d.Write("PLANETS.VT", PlanetFileBytes(100));
         d.MakeReadOnly("PLANETS.VT");
       },
       5, std::string("open PLANETS.VT for writing: ") + (Root() ? "the file is read-only" : "Permission denied")},
      {"read-only planets.vt, spelled otherwise",
       [](const TempDir& d) {
         std::filesystem::remove(d / "PLANETS.VT");
         d.Write("planets.vt", PlanetFileBytes(100));
         d.MakeReadOnly("planets.vt");
       },
       5,
       std::string("open PLANETS.VT (planets.vt) for writing: ") +
           (Root() ? "the file is read-only" : "Permission denied")},
      {"short ALLIES.DAT", [](const TempDir& d) { d.Write("ALLIES.DAT", std::string(20, '\0')); }, 100,
       "read ALLIES.DAT: the file ends before the record"},
      {"missing star map", [](const TempDir& d) { std::filesystem::remove(d / "MAP-A.VT"); }, 2,
       "open MAP-A.VT: no such file"},
      {"a number that is none", [](const TempDir& d) { d.Write("UPDATE.VT", "x1\r\nMAP-A.VT\r\n3\r\n"); }, 106,
       "read a number from UPDATE.VT: not a valid number"},
      {"ALLIES.DAT a directory",
       [](const TempDir& d) {
         std::filesystem::remove(d / "ALLIES.DAT");
         d.MakeDirectory("ALLIES.DAT");
       },
       5, "replace ALLIES.DAT with ALLIES.TMP: it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetFileBytes(100));
    c.Lay(dir);
    if (WindowsPrograms() && std::string(c.Name).find("otherwise") != std::string::npos) continue;
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_TRUE(IsErrorLine(r.Err, c.Status)) << r.Err;
    std::string what = WhatFailed(r.Err, c.Status);
    // Windows words its own errors its own way: what failed is the same.
    if (WindowsPrograms() && c.What.find("no such file") != std::string::npos)
      EXPECT_EQ(what.substr(0, what.find(": ")), c.What.substr(0, c.What.find(": "))) << r.Err;
    else EXPECT_EQ(what, c.What) << r.Err;
    ExpectNoTemporaryFiles(dir.Path);
  }
}

// A full standard output: the host's own words for it.
TEST(BoardFailures, AFullStandardOutputSaysSo) {
  if (WindowsPrograms()) GTEST_SKIP() << "/dev/full is a Linux device";
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  RunOptions options;
  options.StdoutPath = "/dev/full";
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path, options);
  EXPECT_EQ(r.Status, 101);
  EXPECT_EQ(WhatFailed(r.Err, 101), "write to standard output: No space left on device");
}

// Every step that a board's game directory adds can fail: each failure ends
// with its code and says what failed, or is let pass where the program can
// do without the step, and the game's files are old or whole either way.
TEST(BoardFaults, EachNewStepThatFailsEndsWithItsCodeOrIsLetPass) {
  if (WindowsPrograms()) GTEST_SKIP() << "fault-run swaps the calls of the Linux host layer";
  if (!Root()) GTEST_SKIP() << "a game of another user's needs root";
  struct Case {
    const char* Row;
    int Error;
    int Status;
    const char* WhatStarts;
  } cases[] = {
      {"setgroups", EPERM, 5, "work as the owner of the game directory: "},
      {"setresgid", EPERM, 5, "work as the owner of the game directory: "},
      {"setresuid", EAGAIN, 5, "work as the owner of the game directory: "},
      {"flock", EIO, 162, "lock the game directory: "},
      {"fchown", EPERM, 0, ""},  // the group and the bits are still given
      // ALLIES.DAT is made first: its new file is given its mode, and its
      // name is looked at as a link may be.
      {"fchmod", EIO, 162, "replace ALLIES.DAT with ALLIES.TMP: "},
      // A disk that keeps modes and refuses to change one (an LSM, a
      // unit's filter of calls) is no disk that keeps none: the new file
      // would be left unwritable by the game's group.
      {"fchmod", ENOSYS, 162, "replace ALLIES.DAT with ALLIES.TMP: Function not implemented"},
      {"fchmod", EPERM, 5, "replace ALLIES.DAT with ALLIES.TMP: Operation not permitted"},
      {"fstatat", EIO, 162, "search the directory for ALLIES.DAT: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Row);
    TempDir dir;
    LayBoardGame(dir, 0664);
    fs::path state = dir / ".." / (dir.Path.filename().string() + ".state");
    RunResult r = RunProgram(
        FaultRunPath, {state.string(), "fail", "1", "--call", c.Row, "--errno", std::to_string(c.Error)}, dir.Path);
    fs::remove(state);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    if (c.Status == 0) {
      EXPECT_EQ(r.Err, "");
      ExpectOwned(dir / "USERS.VT", GameUser, GameGroup, 0664);
    } else {
      EXPECT_TRUE(IsErrorLine(r.Err, c.Status)) << r.Err;
      EXPECT_EQ(WhatFailed(r.Err, c.Status).rfind(c.WhatStarts, 0), 0u) << r.Err;
      EXPECT_TRUE(dir.Read("USERS.VT") == LegacyUsers() || dir.Read("USERS.VT").size() == 25600u);
    }
    ExpectNoTemporaryFiles(dir.Path);
  }
}

// A link that leads into a directory the run may not write: the new file
// cannot go beside its target, the run ends with 5 and names where it was
// to go, and the link and what it leads to stay as they were.
TEST(BoardFaults, ALinkIntoADirectoryThatMayNotBeWrittenIsRefused) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  if (!Root()) GTEST_SKIP() << "a game of another user's needs root";
  TempDir data;  // root's, 755
  TempDir dir;
  LayBoardGame(dir, 0664);
  fs::rename(dir / "PLANETS.VT", data / "planets.vt");
  Own(data / "planets.vt", GameUser, GameGroup, 0664);
  fs::create_symlink(data / "planets.vt", dir / "PLANETS.VT");
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(r.Status, 5) << r.Err;
  EXPECT_EQ(WhatFailed(r.Err, 5), "create PLANETS.TMP (" + (data / "PLANETS.TMP").string() +
                                      ") to replace PLANETS.VT: Permission denied, working as 40001");
  EXPECT_TRUE(fs::is_symlink(dir / "PLANETS.VT"));
  EXPECT_EQ(data.Read("planets.vt"), LegacyPlanets());
  ExpectNoTemporaryFiles(data.Path);
}

// With standard error closed, a failing run still ends with its status, and
// the lines it could not write land in no file of the game's.
TEST(BoardFaults, AClosedStandardErrorLosesOnlyTheLines) {
  if (WindowsPrograms()) GTEST_SKIP() << "wine gives a Windows program no closed standard streams";
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  dir.MakeReadOnly("PLANETS.VT");
  RunOptions options;
  options.StderrClosed = true;
  RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path, options);
  EXPECT_EQ(r.Status, 5);
  EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
  std::string log = dir.Read("DEBUG.LOG");
  EXPECT_EQ(log.find("Runtime error"), std::string::npos) << log;
  EXPECT_EQ(log.find("moralfix:"), std::string::npos) << log;
}

}  // namespace
