// A board's game files behind links and in directories that the game's
// group shares: a link is never replaced by a file, not even when what it
// leads to is missing; a link that someone else planted is not followed;
// and the files a run makes can be written by whoever may write the game's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/board_fixture.h"
#include "support/run_program.h"

namespace {

using namespace board;

// PLANETS.VT kept on another disk behind a link, in the old format: the
// link stays, and the file it leads to is converted and fixed.
TEST(BoardLinks, AGameFileBehindALinkIsReplacedAtItsTarget) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  TempDir data;
  TempDir dir;
  LayOldGame(dir);
  fs::rename(dir / "PLANETS.VT", data / "planets.vt");
  fs::create_symlink(data / "planets.vt", dir / "PLANETS.VT");
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::is_symlink(dir / "PLANETS.VT"));
  EXPECT_EQ(fs::read_symlink(dir / "PLANETS.VT"), data / "planets.vt");
  std::string planets = data.Read("planets.vt");
  ASSERT_EQ(planets.size(), 25600u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(static_cast<uint8_t>(planets[i * 256 + 5]), 100) << "planet " << i;
  ExpectNoTemporaryFiles(dir.Path);
  ExpectNoTemporaryFiles(data.Path);
}

// Game files whose link leads into a directory on another disk where the
// file is not yet made, or to a disk that is not mounted at all: the file is
// made where the link leads, or the run ends with 3; the link stays either
// way, and nothing is made in its place.
TEST(BoardLinks, ALinkWhoseTargetIsMissingIsNeverReplacedByAFile) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    std::string Made;     // what the file at the link's target holds afterwards
    const char* NewFile;  // the file that the run makes beside the target
    const char* Detail;   // what the failure line says after it
  } cases[] = {
      {"ALLIES.DAT", {}, std::string(1400, '\0'), "ALLIES.TMP", " to replace ALLIES.DAT"},
      {"DEBUG.LOG", {"/DEBUG"}, "", "DEBUG.LOG", ""},
  };
  for (const Case& c : cases) {
    for (bool mounted : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (mounted ? ", target file missing" : ", target directory missing"));
      TempDir disk;
      TempDir dir;
      WriteGameFiles(dir);
      dir.Write("PLANETS.VT", PlanetFileBytes(100));
      fs::remove(dir / c.Name);
      fs::path target = disk / "vantorra" / c.Name;
      if (mounted) fs::create_directory(disk / "vantorra");
      fs::create_symlink(target, dir / c.Name);
      RunResult r = RunProgram(MoralfixPath, c.Args, dir.Path);
      EXPECT_TRUE(fs::is_symlink(dir / c.Name));
      EXPECT_EQ(fs::read_symlink(dir / c.Name), target);
      if (mounted) {
        EXPECT_EQ(r.Status, 0) << r.Err;
        ASSERT_TRUE(fs::is_regular_file(target));
        if (!c.Made.empty()) EXPECT_EQ(Slurp(target), c.Made);
        else EXPECT_NE(Slurp(target).find("DEBUG STARTED"), std::string::npos);
        EXPECT_EQ(dir.Read("PLANETS.VT"), FixedPlanetFileBytes(PlanetFileBytes(100), 100));
      } else {
        EXPECT_EQ(r.Status, 3) << r.Err;
        EXPECT_TRUE(IsErrorLine(r.Err, 3)) << r.Err;
        // The line names where the file was to be made.
        EXPECT_EQ(WhatFailed(r.Err, 3), std::string("create ") + c.NewFile + " (" +
                                            (disk / "vantorra" / c.NewFile).string() + ")" + c.Detail +
                                            ": No such file or directory");
        EXPECT_FALSE(fs::exists(disk / "vantorra"));
        EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
      }
      ExpectNoTemporaryFiles(dir.Path);
      if (mounted) ExpectNoTemporaryFiles(disk / "vantorra");
    }
  }
}

// A chain of links is followed to its end, where a converted file is
// replaced; a loop ends the run with 3 and touches nothing.
TEST(BoardLinks, ChainsAreFollowedToTheirEndAndLoopsGive3) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  TempDir disk;
  TempDir dir;
  LayOldGame(dir);
  fs::rename(dir / "USERS.VT", disk / "users.vt");
  fs::create_symlink(disk / "users.vt", disk / "USERS.VT");
  fs::create_symlink("../" + disk.Path.filename().string() + "/USERS.VT", dir / "USERS.VT");
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::is_symlink(dir / "USERS.VT"));
  EXPECT_TRUE(fs::is_symlink(disk / "USERS.VT"));
  EXPECT_EQ(disk.Read("users.vt").size(), 25600u);
  ExpectNoTemporaryFiles(disk.Path);

  for (const char* name : {"ALLIES.DAT", "PLANETS.VT"}) {
    SCOPED_TRACE(std::string(name) + " a loop");
    TempDir loop;
    WriteGameFiles(loop);
    loop.Write("PLANETS.VT", PlanetFileBytes(100));
    fs::remove(loop / name);
    fs::create_symlink("LOOP.VT", loop / name);
    fs::create_symlink(name, loop / "LOOP.VT");
    RunResult looped = RunProgram(MoralfixPath, {}, loop.Path);
    EXPECT_EQ(looped.Status, 3) << looped.Err;
    EXPECT_TRUE(IsErrorLine(looped.Err, 3)) << looped.Err;
    EXPECT_TRUE(fs::is_symlink(loop / name));
    if (std::string(name) != "PLANETS.VT") {
      EXPECT_EQ(loop.Read("PLANETS.VT"), PlanetFileBytes(100));
    }
  }
}

// In a game directory of root's that the game's group may write, a root run
// stays root: a link that a member of the group planted is not followed, so
// it cannot make the run write a file of root's outside the game, nor make
// one; the run ends with 5 and says whose link it is.
TEST(BoardLinks, ALinkOfAnotherUserIsNotFollowed) {
  if (WindowsPrograms()) GTEST_SKIP() << "links and a root run are Linux matters";
  if (!Root()) GTEST_SKIP() << "giving links to other users needs root";
  struct Case {
    const char* Planted;
    bool TargetExists;
    std::vector<std::string> Args;
    const char* WhatStarts;
  } cases[] = {
      {"PLANETS.VT", true, {}, "open PLANETS.VT for writing: "},
      // A refused link is never followed, not even to see whether its target
      // is there: the run opens the name, and says why it may not.
      {"ALLIES.DAT", false, {}, "open ALLIES.DAT: "},
      {"DEBUG.LOG", false, {"/DEBUG"}, "open DEBUG.LOG to append to it: "},
      {"VANTORRA.CFG", true, {}, "open VANTORRA.CFG: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Planted);
    TempDir outside;  // root's
    const std::string system(25600, 's');
    if (c.TargetExists) outside.Write("system.file", system);
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetFileBytes(100));
    Own(dir.Path, 0, GameGroup, 02775);
    fs::remove(dir / c.Planted);
    fs::create_symlink(outside / "system.file", dir / c.Planted);
    ASSERT_EQ(lchown((dir / c.Planted).c_str(), SysopUser, GameGroup), 0);
    RunResult r = RunProgram(MoralfixPath, c.Args, dir.Path);
    EXPECT_EQ(r.Status, 5) << r.Err;
    EXPECT_TRUE(IsErrorLine(r.Err, 5)) << r.Err;
    EXPECT_EQ(WhatFailed(r.Err, 5), std::string(c.WhatStarts) + "the link belongs to " + std::to_string(SysopUser) +
                                        ", not to the run's user, the game directory's owner or root");
    if (c.TargetExists) EXPECT_TRUE(outside.Read("system.file") == system);
    else EXPECT_FALSE(fs::exists(outside / "system.file"));
    EXPECT_TRUE(fs::is_symlink(dir / c.Planted));
    ExpectNoTemporaryFiles(outside.Path);
  }
}

// In a game of the game's user, a member's link is refused until it is
// given to that user (chown -h), and then followed.
TEST(BoardLinks, AMembersLinkIsFollowedOnceItBelongsToTheGamesUser) {
  if (WindowsPrograms()) GTEST_SKIP() << "links and a root run are Linux matters";
  if (!Root()) GTEST_SKIP() << "giving links to other users needs root";
  TempDir disk;
  Own(disk.Path, GameUser, GameGroup, 02775);
  TempDir dir;
  LayBoardGame(dir, 0664);
  fs::rename(dir / "PLANETS.VT", disk / "PLANETS.VT");
  fs::create_symlink(disk / "PLANETS.VT", dir / "PLANETS.VT");
  ASSERT_EQ(lchown((dir / "PLANETS.VT").c_str(), SysopUser, GameGroup), 0);
  RunResult refused = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(refused.Status, 5) << refused.Err;
  EXPECT_EQ(disk.Read("PLANETS.VT"), LegacyPlanets());

  ASSERT_EQ(lchown((dir / "PLANETS.VT").c_str(), GameUser, GameGroup), 0);
  RunResult followed = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(followed.Status, 0) << followed.Err;
  EXPECT_TRUE(fs::is_symlink(dir / "PLANETS.VT"));
  std::string planets = disk.Read("PLANETS.VT");
  ASSERT_EQ(planets.size(), 25600u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(static_cast<uint8_t>(planets[i * 256 + 5]), 100) << "planet " << i;
  ExpectOwned(disk / "PLANETS.VT", GameUser, GameGroup, 0664);
  ExpectNoTemporaryFiles(disk.Path);
}

// A 2775 game directory of 664 files, run with the umask of cron and most
// shells (022) by a member of the game's group and by root: the files they
// make are 664 as the game's are, so the runs of the game's user and of
// another member that follow end well.
TEST(BoardModes, FilesThatARunMakesCanBeWrittenByTheGamesGroup) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows gives a new file its folder's security";
  if (!Root()) GTEST_SKIP() << "giving files to other users needs root";
  Umask mask(022);
  RunOptions root;
  RunOptions sysop;
  sysop.Uid = SysopUser;
  sysop.Gid = SysopGroup;
  sysop.Groups = {GameGroup};
  RunOptions game;
  game.Uid = GameUser;
  game.Gid = GameGroup;
  RunOptions another;
  another.Uid = SysopUser + 10;
  another.Gid = SysopGroup;
  another.Groups = {GameGroup};
  struct Case {
    const char* First;
    const RunOptions* FirstRun;
  } cases[] = {{"a member of the game's group", &sysop}, {"root", &root}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.First);
    TempDir dir;
    LayBoardGame(dir, 0664);
    RunResult first = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path, *c.FirstRun);
    ASSERT_EQ(first.Status, 0) << first.Err;
    for (const char* made : {"ALLIES.DAT", "DEBUG.LOG"}) EXPECT_EQ(StatOf(dir / made).st_mode & 07777, 0664u) << made;
    EXPECT_EQ(StatOf(dir / "ALLIES.DAT").st_gid, GameGroup);
    for (const RunOptions* next : {&game, &another}) {
      RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path, *next);
      EXPECT_EQ(r.Status, 0) << "a run as " << next->Uid << ": " << r.Err;
    }
    ExpectNoTemporaryFiles(dir.Path);
  }
}

// A new file's owner may always read and write it, whatever the planet file
// allows and whatever the umask: with a read-only planet file, /DEBUG still
// logs its lines and the run ends as it did, refused at the first planet.
TEST(BoardModes, ANewFileKeepsReadAndWriteForItsOwner) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows gives a new file its folder's security";
  struct Case {
    const char* Name;
    mode_t Planets, Umask, Log;
    int Status;
  } cases[] = {
      {"read-only planet file", 0444, 022, 0644, 5},
      {"private umask, group-writable planet file", 0664, 077, 0664, 0},
      {"private planet file, open umask", 0600, 0, 0600, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Umask mask(c.Umask);
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetFileBytes(100));
    fs::permissions(dir / "PLANETS.VT", static_cast<fs::perms>(c.Planets));
    RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path);
    EXPECT_EQ(r.Status, c.Status) << r.Err;
    EXPECT_EQ(StatOf(dir / "DEBUG.LOG").st_mode & 07777, c.Log);
    std::string log = dir.Read("DEBUG.LOG");
    EXPECT_EQ(log.rfind("\r\nDEBUG STARTED (", 0), 0u) << log;
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
  }
}

// Without a planet or user file a new file takes 0666 less the umask, and
// the owner's read and write always.
TEST(BoardModes, WithoutTheGamesFilesTheUmaskDecides) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows gives a new file its folder's security";
  for (mode_t m : {mode_t{022}, mode_t{002}, mode_t{0277}}) {
    SCOPED_TRACE(m);
    Umask mask(m);
    TempDir dir;
    dir.Write("VANTORRA.CFG", "; test game\r\n");
    RunResult r = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path);
    EXPECT_EQ(r.Status, 2) << r.Err;  // no star map
    for (const char* made : {"ALLIES.DAT", "DEBUG.LOG"})
      EXPECT_EQ(StatOf(dir / made).st_mode & 07777, (0666 & ~m) | 0600) << made;
  }
}

}  // namespace
