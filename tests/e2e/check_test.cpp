// moralfix --check: a look at a game that says what a run would do and
// changes nothing, on game directories of every kind; and a look before a
// run agrees with the run on what changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string FaultRunPath = ProgramUnderTest("FAULT_RUN_PATH", FAULT_RUN_PATH);

// Every entry of the directory with its kind, size, mode, owner, times and
// bytes: a look must leave each as it was, to the time stamp.
std::string Listing(const TempDir& dir) {
  std::vector<std::string> lines;
  for (const auto& entry : fs::directory_iterator(dir.Path)) {
    struct stat st {};
    lstat(entry.path().c_str(), &st);
    std::ostringstream line;
    line << entry.path().filename().string() << " " << std::oct << st.st_mode << std::dec << " " << st.st_uid << ":"
         << st.st_gid << " " << st.st_size << " m" << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << " c"
         << st.st_ctim.tv_sec << "." << st.st_ctim.tv_nsec;
    if (S_ISREG(st.st_mode)) line << " " << std::hash<std::string>{}(dir.Read(entry.path().filename().string()));
    lines.push_back(line.str());
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string Contents(const TempDir& dir) {
  std::string text;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.Path)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::error_code ec;
    text += name + " " + (fs::is_regular_file(dir / name, ec) ? dir.Read(name) : std::string("<dir>")) + "\n";
  }
  return text;
}

std::string PlanetsWithMorale(const std::vector<int>& notAt100) {
  std::string planets = FixedPlanetFileBytes(PlanetFileBytes(100), 100);
  for (int planet : notAt100) planets[(planet - 1) * RecordBytes + 5] = 7;
  return planets;
}

struct Kind {
  const char* Name;
  void (*Lay)(const TempDir&);
  int Status;
  std::string Out;  // the whole of standard output
};

const std::string Fixed =
    "ALLIES.DAT: read\n"
    "USERS.VT: missing\n"
    "PLANETS.VT: current format, 100 planets\n"
    "VANTORRA.CFG: read\n"
    "UPDATE.VT: day 12, star map MAP-A.VT (read)\n"
    "morale: all 100 planets at 100\n"
    "a run would change nothing, and end with status 0\n";

const Kind Kinds[] = {
    {"a game fixed last night",
     [](const TempDir& d) {
       WriteGameFiles(d);
       d.Write("PLANETS.VT", PlanetsWithMorale({}));
     },
     0, Fixed},
    {"planets not at 100",
     [](const TempDir& d) {
       WriteGameFiles(d);
       d.Write("PLANETS.VT", PlanetsWithMorale({4, 51, 100}));
     },
     1,
     "ALLIES.DAT: read\n"
     "USERS.VT: missing\n"
     "PLANETS.VT: current format, 100 planets\n"
     "VANTORRA.CFG: read\n"
     "UPDATE.VT: day 12, star map MAP-A.VT (read)\n"
     "morale: 3 of 100 planets not at 100 (planets 4, 51, 100): a run sets them to 100\n"
     "a run would change PLANETS.VT, and end with status 0\n"},
    {"every older format, no ALLIES.DAT", [](const TempDir& d) { LayOldGame(d); }, 1,
     "ALLIES.DAT: missing: a run creates it\n"
     "USERS.VT: older format (6,400 bytes): a run converts it to the current one\n"
     "PLANETS.VT: older format (1,000 bytes): a run converts it to the current one\n"
     "VANTORRA.CFG: read\n"
     "UPDATE.VT: day 12, star map MAP-A.VT (read)\n"
     "morale: 99 of 100 planets not at 100 (planets 1-81, 83-100): a run sets them to 100\n"
     "a run would change ALLIES.DAT, USERS.VT and PLANETS.VT, and end with status 0\n"},
    {"no VANTORRA.CFG",
     [](const TempDir& d) {
       WriteGameFiles(d);
       d.Write("PLANETS.VT", PlanetsWithMorale({}));
       fs::remove(d / "VANTORRA.CFG");
     },
     99,
     "ALLIES.DAT: read\n"
     "USERS.VT: missing\n"
     "PLANETS.VT: current format, 100 planets\n"
     "VANTORRA.CFG: missing\n"
     "a run would change nothing, and end with status 99\n"},
    {"no PLANETS.VT", [](const TempDir& d) { WriteGameFiles(d); }, 99,
     "ALLIES.DAT: read\n"
     "USERS.VT: missing\n"
     "PLANETS.VT: missing\n"
     "VANTORRA.CFG: read\n"
     "UPDATE.VT: day 12, star map MAP-A.VT (read)\n"
     "a run would change nothing, and end with status 99\n"},
    {"no star map",
     [](const TempDir& d) {
       WriteGameFiles(d);
       d.Write("PLANETS.VT", PlanetsWithMorale({}));
       fs::remove(d / "MAP-A.VT");
     },
     2,
     "ALLIES.DAT: read\n"
     "USERS.VT: missing\n"
     "PLANETS.VT: current format, 100 planets\n"
     "VANTORRA.CFG: read\n"
     "UPDATE.VT: day 12, star map MAP-A.VT (missing)\n"
     "a run would change nothing, and end with status 2\n"},
    {"a bad UPDATE.VT",
     [](const TempDir& d) {
       WriteGameFiles(d);
       d.Write("PLANETS.VT", PlanetsWithMorale({}));
       d.Write("UPDATE.VT", "x1\r\nMAP-A.VT\r\n3\r\n");
     },
     106,
     "ALLIES.DAT: read\n"
     "USERS.VT: missing\n"
     "PLANETS.VT: current format, 100 planets\n"
     "VANTORRA.CFG: read\n"
     "UPDATE.VT: read: a run stops in it\n"
     "a run would change nothing, and end with status 106\n"},
    {"a short PLANETS.VT",
     [](const TempDir& d) {
       WriteGameFiles(d);
       d.Write("PLANETS.VT", PlanetFileBytes(100).substr(0, 25000));
     },
     100,
     "ALLIES.DAT: read\n"
     "USERS.VT: missing\n"
     "PLANETS.VT: current format, 97 planets and a part of one\n"
     "VANTORRA.CFG: read\n"
     "UPDATE.VT: day 12, star map MAP-A.VT (read)\n"
     "morale: 97 of 97 planets not at 100 (planets 1-97): a run sets them to 100\n"
     "a run would change PLANETS.VT, and end with status 100\n"},
    {"an empty directory", [](const TempDir&) {}, 99,
     "ALLIES.DAT: missing: a run creates it\n"
     "USERS.VT: missing\n"
     "PLANETS.VT: missing\n"
     "VANTORRA.CFG: missing\n"
     "a run would change ALLIES.DAT, and end with status 99\n"},
    {"a read-only USERS.VT of the older format",
     [](const TempDir& d) {
       LayOldGame(d);
       d.MakeReadOnly("USERS.VT");
     },
     5,
     "ALLIES.DAT: missing: a run creates it\n"
     "USERS.VT: older format (6,400 bytes): a run begins to convert it and stops\n"
     "a run would change ALLIES.DAT, and end with status 5\n"},
    {"a read-only PLANETS.VT of the older format",
     [](const TempDir& d) {
       LayOldGame(d);
       d.MakeReadOnly("PLANETS.VT");
     },
     5,
     "ALLIES.DAT: missing: a run creates it\n"
     "USERS.VT: older format (6,400 bytes): a run converts it to the current one\n"
     "PLANETS.VT: older format (1,000 bytes): a run begins to convert it and stops\n"
     "a run would change ALLIES.DAT and USERS.VT, and end with status 5\n"},
    {"a read-only PLANETS.VT",
     [](const TempDir& d) {
       WriteGameFiles(d);
       d.Write("PLANETS.VT", PlanetsWithMorale({}));
       d.MakeReadOnly("PLANETS.VT");
     },
     5,
     "ALLIES.DAT: read\n"
     "USERS.VT: missing\n"
     "PLANETS.VT: current format, 100 planets: a run cannot open it for writing\n"
     "VANTORRA.CFG: read\n"
     "UPDATE.VT: day 12, star map MAP-A.VT (read)\n"
     "a run would change nothing, and end with status 5\n"},
};

class LookAtAGame : public ::testing::TestWithParam<Kind> {};

// The look's lines and status, and the directory to the time stamp as it
// was.
TEST_P(LookAtAGame, SaysWhatARunWouldDoAndChangesNothing) {
  const Kind& kind = GetParam();
  TempDir dir;
  kind.Lay(dir);
  std::string before = Listing(dir);
  RunResult look = RunProgram(MoralfixPath, {"--check"}, dir.Path);
  EXPECT_EQ(look.Status, kind.Status) << look.Out << look.Err;
  EXPECT_EQ(Listing(dir), before);
  EXPECT_EQ(look.Out, kind.Out);
  // A status of a failing run comes with the run's failure line and no
  // run-time error line; a 1 for a change, or 0, with nothing.
  if (kind.Status > 1) {
    EXPECT_EQ(look.Err.find("Runtime error"), std::string::npos) << look.Err;
    EXPECT_NE(WhatFailed(look.Err, kind.Status), "") << look.Err;
  } else {
    EXPECT_EQ(look.Err, "");
  }
  // A run afterwards ends as the look said.
  RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(run.Status, kind.Status > 1 ? kind.Status : 0) << run.Err;
  if (kind.Status > 1) {
    EXPECT_EQ(WhatFailed(run.Err, run.Status), WhatFailed(look.Err, kind.Status));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LookAtAGame, ::testing::ValuesIn(Kinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           std::string name;
                           for (char c : std::string(info.param.Name))
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           return name;
                         });

// Without UPDATE.VT a run draws its map at random: the look names the eight
// it could draw, and a missing one is a 2 for the look, as it could be for
// the run.
TEST(LookAtAGame, AMapDrawnAtRandomIsLookedForAmongAllEight) {
  for (bool allThere : {true, false}) {
    SCOPED_TRACE(allThere ? "all eight maps" : "MAP-D.VT missing");
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetsWithMorale({}));
    fs::remove(dir / "UPDATE.VT");
    for (char letter = 'A'; letter <= 'H'; ++letter)
      if (allThere || letter != 'D') dir.Write(std::string("MAP-") + letter + ".VT", dir.Read("MAP-A.VT"));
    std::string before = Listing(dir);
    RunResult look = RunProgram(MoralfixPath, {"--check"}, dir.Path);
    EXPECT_EQ(Listing(dir), before);
    EXPECT_NE(look.Out.find("UPDATE.VT: missing: a run draws its star map at random from MAP-A.VT to MAP-H.VT\n"),
              std::string::npos)
        << look.Out;
    if (allThere) {
      EXPECT_EQ(look.Status, 0) << look.Err;
      EXPECT_NE(look.Out.find("star maps: MAP-A.VT to MAP-H.VT all there\n"), std::string::npos) << look.Out;
    } else {
      EXPECT_EQ(look.Status, 2) << look.Out;
      EXPECT_NE(look.Out.find("star maps: MAP-D.VT is missing"), std::string::npos) << look.Out;
      EXPECT_NE(look.Err.find("MAP-D.VT"), std::string::npos) << look.Err;
    }
  }
}

// The look at a game that needs every conversion, with or without the log.
std::string LookAtTheOldGame(bool debug) {
  return std::string(
             "ALLIES.DAT: missing: a run creates it\n"
             "USERS.VT: older format (6,400 bytes): a run converts it to the current one\n"
             "PLANETS.VT: older format (1,000 bytes): a run converts it to the current one\n"
             "VANTORRA.CFG: read\n"
             "UPDATE.VT: day 12, star map MAP-A.VT (read)\n"
             "morale: 99 of 100 planets not at 100 (planets 1-81, 83-100): a run sets them to 100\n"
             "a run would change ") +
         (debug ? "DEBUG.LOG, " : "") + "ALLIES.DAT, USERS.VT and PLANETS.VT, and end with status 0\n";
}

// --check anywhere on the command line is a look at the run the rest of it
// would start, door switches and -C DIR included: the game, and the
// directory the look was typed in, stay as they were to the time stamp,
// and the look tells what that run does.
TEST(LookAnywhere, EveryCommandLineThatHoldsCheckChangesNothing) {
  const std::string longWord = "/N" + std::string(130, '7');
  struct Case {
    std::vector<std::string> Args;
    bool InGame;  // typed in the game's directory, else in another (GAME: the game's)
    bool Debug;
  } cases[] = {
      {{"--check", "/DEBUG"}, true, true},
      {{"/DEBUG", "--check"}, true, true},
      {{"--check", "--debug"}, true, false},
      {{"/R /DEBUG --check"}, true, true},
      {{longWord, "--check"}, true, false},
      {{"--check", "-C", "GAME"}, false, false},
      {{"-C", "GAME", "--check", "/DEBUG"}, false, true},
      {{"-C", "GAME", "/DEBUG", "--check"}, false, true},
      {{"--check", "-C", "GAME", "--check"}, false, false},
      {{"--check", "--help"}, true, false},
      {{"--version", "--check"}, true, false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& arg : c.Args) line += " [" + arg + "]";
    SCOPED_TRACE("moralfix" + line);
    TempDir here, game;
    here.Write("NOTES", "the sysop's\n");
    LayOldGame(game);
    game.Write("DEBUG.LOG", "an earlier run\r\n");
    std::string before = Listing(here) + Listing(game);
    std::vector<std::string> args = c.Args;
    for (std::string& arg : args)
      if (arg == "GAME") arg = DirectoryAsSeen(MoralfixPath, game.Path);
    RunResult look = RunProgram(MoralfixPath, args, c.InGame ? game.Path : here.Path);
    EXPECT_EQ(look.Status, 1) << look.Err;
    EXPECT_EQ(look.Out, LookAtTheOldGame(c.Debug));
    EXPECT_EQ(look.Err, "");
    EXPECT_EQ(Listing(here) + Listing(game), before);
  }
}

// A run with /DEBUG always adds lines to the log, so a look at it never
// ends with 0, not even on a game that needs nothing else.
TEST(LookAnywhere, ALookWithDebugModeNamesTheLogAmongTheChanges) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetsWithMorale({}));
  std::string before = Listing(dir);
  RunResult look = RunProgram(MoralfixPath, {"--check", "/debug"}, dir.Path);
  EXPECT_EQ(look.Status, 1);
  EXPECT_EQ(look.Out, Fixed.substr(0, Fixed.rfind("a run")) + "a run would change DEBUG.LOG, and end with status 0\n");
  EXPECT_EQ(look.Err, "");
  EXPECT_EQ(Listing(dir), before);
}

// A look with /DEBUG at a log it may not write ends as the run ends, with
// the run's line; the look names the log.
TEST(LookAnywhere, AReadOnlyDebugLogEndsTheLookAsTheRun) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetsWithMorale({}));
  dir.Write("DEBUG.LOG", "an earlier run\r\n");
  dir.MakeReadOnly("DEBUG.LOG");
  std::string before = Listing(dir);
  RunResult look = RunProgram(MoralfixPath, {"/DEBUG", "--check"}, dir.Path);
  EXPECT_EQ(look.Status, 5);
  EXPECT_EQ(look.Out,
            "DEBUG.LOG: a run cannot open it for writing\n"
            "a run would change nothing, and end with status 5\n");
  EXPECT_EQ(Listing(dir), before);
  RunResult run = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path);
  EXPECT_EQ(run.Status, 5);
  EXPECT_NE(WhatFailed(run.Err, 5), "");
  EXPECT_EQ(WhatFailed(look.Err, 5), WhatFailed(run.Err, 5));
  EXPECT_EQ(look.Err.find("Runtime error"), std::string::npos) << look.Err;
}

// A -C among the program's own options with no directory after it, or an
// empty one (a variable that was not set), ends with 3 before anything is
// touched, as a directory that cannot be entered does.
TEST(DirectoryOption, ACWithoutADirectoryEndsWith3AndTouchesNothing) {
  const std::vector<std::string> lines[] = {
      {"-C"}, {"-C", ""}, {"-C", "", "/DEBUG"}, {"--check", "-C"}, {"--check", "-C", ""}, {"--help", "-C"}};
  for (const std::vector<std::string>& args : lines) {
    std::string line;
    for (const std::string& arg : args) line += " [" + arg + "]";
    SCOPED_TRACE("moralfix" + line);
    TempDir dir;
    LayOldGame(dir);
    std::string before = Listing(dir);
    RunResult r = RunProgram(MoralfixPath, args, dir.Path);
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(IsErrorLine(r.Err, 3)) << r.Err;
    EXPECT_EQ(WhatFailed(r.Err, 3), "enter the game directory: no directory given after -C");
    EXPECT_EQ(FailureDirectory(r.Err), DirectoryAsSeen(MoralfixPath, dir.Path));
    EXPECT_EQ(Listing(dir), before);
  }
}

// Where a run draws its star map at random, a look draws none: at every
// time of day it tells the same, and its status and line are those of a
// run that draws the first map missing.
TEST(LookAtAGame, EveryDrawGivesTheSameLook) {
  if (FaultRunPath.ends_with(".exe") != WindowsPrograms()) GTEST_SKIP() << "no fault-run of the programs' host";
  TempDir scratch;
  const std::string state = (scratch / "state").string();
  auto runAt = [&](const std::string& clock, const fs::path& dir, bool look) {
    std::vector<std::string> args{state, "count", "0", "--clock", clock};
    if (look) args.push_back("--check");
    return RunProgram(FaultRunPath, args, dir);
  };
  // Times of day that draw each of the eight letters, as runs with no map
  // at all tell by the map they fail to open.
  TempDir none;
  WriteGameFiles(none);
  none.Write("PLANETS.VT", PlanetsWithMorale({}));
  fs::remove(none / "UPDATE.VT");
  const std::string map = none.Read("MAP-A.VT");
  fs::remove(none / "MAP-A.VT");
  std::map<std::string, std::string> clockOf;  // what a run that drew the map says, to the time that draws it
  std::map<std::string, std::string> runSays;
  for (int hundredths = 0; hundredths < 100 && clockOf.size() < 8; ++hundredths) {
    std::string clock = "10:20:30." + std::to_string(hundredths);
    RunResult run = runAt(clock, none.Path, false);
    ASSERT_EQ(run.Status, 2) << run.Err;
    std::string what = WhatFailed(run.Err, 2);
    ASSERT_EQ(what.rfind("open MAP-", 0), 0u) << run.Err;
    std::string drawn = what.substr(5, 8);
    if (!clockOf.count(drawn)) {
      clockOf[drawn] = clock;
      runSays[drawn] = what;
    }
  }
  ASSERT_EQ(clockOf.size(), 8u);

  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetsWithMorale({}));
  fs::remove(dir / "UPDATE.VT");
  for (char letter = 'B'; letter <= 'H'; ++letter)
    if (letter != 'D') dir.Write(std::string("MAP-") + letter + ".VT", map);
  const std::string before = Listing(dir);
  for (const auto& [drawn, clock] : clockOf) {
    SCOPED_TRACE("at " + clock + ", when a run draws " + drawn);
    RunResult look = runAt(clock, dir.Path, true);
    EXPECT_EQ(look.Status, 2);
    EXPECT_EQ(look.Out,
              "ALLIES.DAT: read\n"
              "USERS.VT: missing\n"
              "PLANETS.VT: current format, 100 planets\n"
              "VANTORRA.CFG: read\n"
              "UPDATE.VT: missing: a run draws its star map at random from MAP-A.VT to MAP-H.VT\n"
              "morale: all 100 planets at 100\n"
              "star maps: MAP-D.VT is missing: a run that draws it ends with status 2\n"
              "a run would change nothing, and end with status 0 or 2\n");
    EXPECT_EQ(look.Err.find("Runtime error"), std::string::npos) << look.Err;
    EXPECT_EQ(WhatFailed(look.Err, 2), runSays["MAP-D.VT"]) << look.Err;
    EXPECT_EQ(Listing(dir), before);
  }
}

// Random game directories: a look before a run names exactly the files the
// run changes, and counts exactly the planets whose morale the run sets.
TEST(LookAndRun, AgreeOnWhatChanges) {
  std::mt19937 random(20261224);
  for (int game = 0; game < 24; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    TempDir dir;
    WriteGameFiles(dir);
    if (random() % 2) fs::remove(dir / "ALLIES.DAT");
    if (random() % 2) dir.Write("USERS.VT", LegacyUsers());
    std::vector<int> notAt100;
    for (int planet = 1; planet <= 100; ++planet)
      if (random() % 10 == 0) notAt100.push_back(planet);
    if (random() % 3 == 0) dir.Write("PLANETS.VT", LegacyPlanets());
    else dir.Write("PLANETS.VT", PlanetsWithMorale(notAt100));

    std::string listing = Contents(dir);
    std::map<std::string, std::string> before;
    for (const char* name : {"ALLIES.DAT", "USERS.VT", "PLANETS.VT"})
      if (dir.Exists(name)) before[name] = dir.Read(name);
    RunResult look = RunProgram(MoralfixPath, {"--check"}, dir.Path);
    ASSERT_LE(look.Status, 1) << look.Err;
    EXPECT_EQ(Contents(dir), listing);
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
    ASSERT_EQ(run.Status, 0) << run.Err;

    // The files the run changed, against those the look's last line names.
    std::string last = look.Out.substr(look.Out.rfind('\n', look.Out.size() - 2) + 1);
    bool anyChanged = false;
    for (const char* name : {"ALLIES.DAT", "USERS.VT", "PLANETS.VT"}) {
      bool didChange = !before.count(name) ? dir.Exists(name) : dir.Read(name) != before[name];
      anyChanged = anyChanged || didChange;
      EXPECT_EQ(last.find(name) != std::string::npos, didChange) << name << " in " << last;
    }
    EXPECT_EQ(look.Status, anyChanged ? 1 : 0);

    // The planets the run set, against those the look counted: after a
    // conversion, those of the converted file, whose morale is the old
    // record's byte 5.
    std::string after = dir.Read("PLANETS.VT");
    const std::string& old = before["PLANETS.VT"];
    bool converted = old.size() == 1000;
    std::vector<int> set;
    for (int i = 0; i < 100; ++i) {
      char morale = converted ? old[i * 10 + 5] : old[i * RecordBytes + 5];
      if (morale != after[i * RecordBytes + 5]) set.push_back(i + 1);
    }
    std::string counted = "morale: all 100 planets at 100\n";
    if (!set.empty()) {
      counted = "morale: " + std::to_string(set.size()) + " of 100 planets not at 100 (planet" +
                (set.size() == 1 ? " " : "s ");
      for (std::size_t i = 0; i < set.size();) {
        std::size_t j = i;
        while (j + 1 < set.size() && set[j + 1] == set[j] + 1) ++j;
        counted += (i > 0 ? ", " : "") + std::to_string(set[i]);
        if (j - i >= 2) counted += "-" + std::to_string(set[j]);
        i = j - i >= 2 ? j + 1 : i + 1;
      }
      counted += "): a run sets them to 100\n";
    }
    EXPECT_NE(look.Out.find(counted), std::string::npos) << look.Out;
  }
}

// What a killed run may leave under the names a run makes, beside a game
// that needs every conversion: a look meets each as the run does, and ends
// with the run's status and line. A folder is no one's stale file and
// stays; a read-only USERS.TMP or PLANETS.TMP beside its old file stops the
// run, as DOS's create over it does; every other one goes.
TEST(LookAndRun, MeetAStaleNewFileAlike) {
  if (!WindowsPrograms()) GTEST_SKIP() << "the Windows programs' rows";
  struct Case {
    const char* Name;
    void (*Lay)(const TempDir&);
    int Status;
    const char* Stays;  // where the run stops, the stale entry, as it was
    const char* Kept;   // and the file it was to replace, as it was
  } cases[] = {
      {"writable ones under every name",
       [](const TempDir& d) {
         for (const char* name : {"ALLIES.TMP", "USERS.TMP", "PLANETS.TMP"}) d.Write(name, "stale");
       },
       0, nullptr, nullptr},
      {"a read-only ALLIES.TMP, where no ALLIES.DAT is",
       [](const TempDir& d) {
         d.Write("ALLIES.TMP", "stale");
         d.MakeReadOnly("ALLIES.TMP");
       },
       0, nullptr, nullptr},
      {"a read-only USERS.TMP",
       [](const TempDir& d) {
         d.Write("USERS.TMP", "stale");
         d.MakeReadOnly("USERS.TMP");
       },
       5, "USERS.TMP", "USERS.VT"},
      {"a read-only PLANETS.TMP",
       [](const TempDir& d) {
         d.Write("PLANETS.TMP", "stale");
         d.MakeReadOnly("PLANETS.TMP");
       },
       5, "PLANETS.TMP", "PLANETS.VT"},
      {"a folder ALLIES.TMP with a file in it",
       [](const TempDir& d) {
         d.MakeDirectory("ALLIES.TMP");
         d.Write("ALLIES.TMP/NOTES", "the sysop's\n");
       },
       5, "ALLIES.TMP", nullptr},
      {"an empty folder USERS.TMP", [](const TempDir& d) { d.MakeDirectory("USERS.TMP"); }, 5, "USERS.TMP", "USERS.VT"},
      {"a folder PLANETS.TMP with a file in it",
       [](const TempDir& d) {
         d.MakeDirectory("PLANETS.TMP");
         d.Write("PLANETS.TMP/NOTES", "the sysop's\n");
       },
       5, "PLANETS.TMP", "PLANETS.VT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    LayOldGame(dir);
    c.Lay(dir);
    const std::string before = Listing(dir);
    RunResult look = RunProgram(MoralfixPath, {"--check"}, dir.Path);
    EXPECT_EQ(Listing(dir), before);
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(run.Status, c.Status) << run.Err;
    EXPECT_EQ(look.Status, c.Status == 0 ? 1 : c.Status) << look.Out << look.Err;
    EXPECT_TRUE(look.Out.ends_with(", and end with status " + std::to_string(c.Status) + "\n")) << look.Out;
    EXPECT_EQ(WhatFailed(look.Err, c.Status), WhatFailed(run.Err, c.Status)) << look.Err << run.Err;
    if (c.Status == 0) {
      EXPECT_EQ(run.Err, "");
      EXPECT_EQ(dir.Names(), "ALLIES.DAT MAP-A.VT PLANETS.VT UPDATE.VT USERS.VT VANTORRA.CFG");
      continue;
    }
    EXPECT_TRUE(IsErrorLine(run.Err, 5)) << run.Err;
    const std::string stays = c.Stays;
    EXPECT_EQ(WhatFailed(run.Err, 5).rfind("create " + stays + " to replace ", 0), 0u) << run.Err;
    // The listing's line of a name, to the time stamp.
    auto lineOf = [](const std::string& listing, const std::string& name) {
      const std::string lines = "\n" + listing;
      std::size_t at = lines.find("\n" + name + " ");
      return at == std::string::npos ? "" : lines.substr(at + 1, lines.find('\n', at + 1) - at - 1);
    };
    const std::string after = Listing(dir);
    EXPECT_EQ(lineOf(after, stays), lineOf(before, stays));
    EXPECT_NE(lineOf(after, stays), "");
    if (c.Kept != nullptr) {
      EXPECT_EQ(lineOf(after, c.Kept), lineOf(before, c.Kept));
    }
  }
}

// Game files behind links meet a look as they meet a run: a link into a
// disk that is not mounted, or a link whose target's directory may not be
// written, ends the look where it ends the run, with the run's line.
TEST(LookAtAGame, LinkedFilesEndTheLookAsTheyEndTheRun) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  struct Case {
    const char* Name;
    bool Mounted;
    int Status;
    const char* Says;  // the look's first lines
  } cases[] = {{"a disk that is not mounted", false, 3,
                "ALLIES.DAT: missing: a run cannot create it\na run would change nothing, and end with status 3\n"},
               {"a disk that is there", true, 1, "ALLIES.DAT: missing: a run creates it\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir disk;
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetsWithMorale({}));
    fs::remove(dir / "ALLIES.DAT");
    if (c.Mounted) fs::create_directory(disk / "vantorra");
    fs::create_symlink(disk / "vantorra" / "ALLIES.DAT", dir / "ALLIES.DAT");
    std::string before = Listing(dir) + Listing(disk);
    RunResult look = RunProgram(MoralfixPath, {"--check"}, dir.Path);
    EXPECT_EQ(look.Status, c.Status) << look.Err;
    EXPECT_EQ(look.Out.rfind(c.Says, 0), 0u) << look.Out;
    EXPECT_EQ(Listing(dir) + Listing(disk), before);
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(run.Status, c.Status == 1 ? 0 : c.Status) << run.Err;
    if (c.Status > 1) {
      EXPECT_EQ(WhatFailed(look.Err, c.Status), WhatFailed(run.Err, c.Status));
    }
  }
}

// A look of another user than root meets the permission bits as the
// kernel holds that user's run to them: a read-only old file of the run's
// user, and another user's old file in a directory the run may write, end
// the look where they end the run, at the open for writing that comes
// before the conversion, with the run's line.
TEST(LookAndRun, AnotherUsersLookMeetsThePermissionBitsAsItsRun) {
  if (WindowsPrograms()) GTEST_SKIP() << "a file's owner and permission bits are a Linux matter here";
  if (geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  constexpr unsigned RunUser = 40003, RunGroup = 40004, OtherUser = 40001, OtherGroup = 40002;
  struct Case {
    const char* Name;
    unsigned UsersOwner, UsersGroup;
    fs::perms UsersMode;
  } cases[] = {
      {"a read-only USERS.VT of the run's user", RunUser, RunGroup, fs::perms::owner_read | fs::perms::group_read},
      {"another user's USERS.VT", OtherUser, OtherGroup,
       fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
  };
  RunOptions user;
  user.Uid = RunUser;
  user.Gid = RunGroup;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    LayOldGame(dir);
    for (const auto& entry : fs::directory_iterator(dir.Path))
      ASSERT_EQ(lchown(entry.path().c_str(), RunUser, RunGroup), 0);
    ASSERT_EQ(chown(dir.Path.c_str(), RunUser, RunGroup), 0);
    ASSERT_EQ(chown((dir / "USERS.VT").c_str(), c.UsersOwner, c.UsersGroup), 0);
    fs::permissions(dir / "USERS.VT", c.UsersMode);
    std::string before = Listing(dir);
    RunResult look = RunProgram(MoralfixPath, {"--check"}, dir.Path, user);
    EXPECT_EQ(look.Status, 5) << look.Out << look.Err;
    EXPECT_EQ(Listing(dir), before);
    EXPECT_NE(look.Out.find("a run would change ALLIES.DAT, and end with status 5\n"), std::string::npos) << look.Out;
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path, user);
    EXPECT_EQ(run.Status, 5) << run.Err;
    EXPECT_EQ(WhatFailed(run.Err, 5), "open USERS.VT for writing: Permission denied");
    EXPECT_EQ(WhatFailed(look.Err, 5), WhatFailed(run.Err, 5));
  }
}

// -C DIR from another directory: the files, the output and the status of a
// run started in DIR, with door switches or a look after it, and a DIR with
// a space in its name (quoted on Windows, as typed).
TEST(DirectoryOption, WorksAsARunStartedInTheDirectory) {
  for (std::vector<std::string> rest : {std::vector<std::string>{}, {"/DEBUG"}, {"--check"}}) {
    SCOPED_TRACE(rest.empty() ? "no switches" : rest[0]);
    TempDir here, there;
    for (const TempDir* d : {&here, &there}) {
      fs::create_directory(d->Path / "game dir");
      LayOldGame(*d);
      for (const char* name : {"VANTORRA.CFG", "UPDATE.VT", "MAP-A.VT", "USERS.VT", "PLANETS.VT"})
        fs::rename(d->Path / name, d->Path / "game dir" / name);
    }
    RunResult inside = RunProgram(MoralfixPath, rest, here.Path / "game dir");
    std::vector<std::string> args{"-C", "game dir"};
    args.insert(args.end(), rest.begin(), rest.end());
    RunResult elsewhere = RunProgram(MoralfixPath, args, there.Path);
    EXPECT_EQ(elsewhere.Status, inside.Status) << elsewhere.Err;
    EXPECT_EQ(elsewhere.Out, inside.Out);
    EXPECT_EQ(elsewhere.Err, inside.Err);
    EXPECT_EQ(there.Names(), "game dir");
    for (const char* name : {"ALLIES.DAT", "USERS.VT", "PLANETS.VT"}) {
      fs::path a = here.Path / "game dir" / name, b = there.Path / "game dir" / name;
      EXPECT_EQ(fs::exists(a), fs::exists(b)) << name;
      if (fs::exists(a)) {
        EXPECT_TRUE(here.Read(std::string("game dir/") + name) == there.Read(std::string("game dir/") + name)) << name;
      }
    }
    if (!rest.empty() && rest[0] == "/DEBUG") {
      // The log names the program, as a run started in the directory does.
      std::string log = there.Read("game dir/DEBUG.LOG");
      EXPECT_NE(log.find(" for " + ProgramPathAsSeen(MoralfixPath) + "\r\n"), std::string::npos) << log;
    }
  }
}

// A DIR that cannot be entered: 3 for a missing one, 5 for one that may not
// be entered, with the run-time error line and a line naming DIR as given,
// and nothing touched where the program started; help needs no DIR.
TEST(DirectoryOption, ADirectoryThatCannotBeEnteredEndsTheRunFirst) {
  TempDir here;
  WriteGameFiles(here);
  here.Write("PLANETS.VT", PlanetFileBytes(100));
  here.MakeDirectory("locked");
  const std::string before = Listing(here);
  RunResult missing = RunProgram(MoralfixPath, {"-C", "no such dir"}, here.Path);
  EXPECT_EQ(missing.Status, 3);
  EXPECT_TRUE(IsErrorLine(missing.Err, 3)) << missing.Err;
  EXPECT_EQ(WhatFailed(missing.Err, 3).rfind("enter the game directory no such dir: ", 0), 0u) << missing.Err;
  EXPECT_EQ(FailureDirectory(missing.Err), DirectoryAsSeen(MoralfixPath, here.Path));
  EXPECT_EQ(missing.Out, "");
  EXPECT_EQ(Listing(here), before);

  RunResult help = RunProgram(MoralfixPath, {"-C", "no such dir", "--help"}, here.Path);
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("Usage: moralfix", 0), 0u);

  if (WindowsPrograms()) return;  // a folder's refusal is a matter of its security there
  RunOptions other;
  if (geteuid() == 0) {
    other.Uid = 40003;
    other.Gid = 40004;
  }
  fs::permissions(here / "locked", fs::perms::none);
  const std::string locked = Listing(here);
  RunResult refused = RunProgram(MoralfixPath, {"-C", "locked"}, here.Path, other);
  EXPECT_EQ(Listing(here), locked);
  fs::permissions(here / "locked", fs::perms::owner_all);
  EXPECT_EQ(refused.Status, 5) << refused.Err;
  EXPECT_TRUE(IsErrorLine(refused.Err, 5)) << refused.Err;
  EXPECT_EQ(WhatFailed(refused.Err, 5), "enter the game directory locked: Permission denied");
}

}  // namespace
