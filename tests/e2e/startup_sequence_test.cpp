// The whole start-up before the morale run, through the built programs: what
// the console shows in which order, where a failing start routine stops the
// run, and what the start routines leave in the game directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "support/legacy_records.h"
#include "support/run_program.h"

namespace {

const std::string DebugLine = "DEBUG MODE: All debug information will be written to DEBUG.LOG\n";
const std::string UserMessage = "New User File Format: Converting\n";
const std::string PlanetMessage = "New Planet File Format: Converting\n";
const std::string NoConfigMessage = "UNABLE TO OPEN VANTORRA.CFG!  FATAL ERROR!\n";
const std::string NoPlanetsMessage = "Unable to find PLANETS.VT\n";

// Old-format files: 100 user records of 64 bytes, 100 planet records of 10.
// The user records' bytes past each text's length are 0x77, which the
// conversion does not carry over.
std::string PlayerName(int i) { return "Player " + std::to_string(i); }
std::string EmpireName(int i) { return "Empire of " + std::to_string(i); }

std::string LegacyUserFile() {
  return HundredRecords(
      [](int i) { return LegacyUserRecordBytes(PlayerName(i), EmpireName(i), static_cast<uint8_t>(i + 1), '\x77'); });
}

std::string ConvertedUserFile() {
  return HundredRecords(
      [](int i) { return ConvertedUserRecordBytes(PlayerName(i), EmpireName(i), static_cast<uint8_t>(i + 1)); });
}

std::string LegacyPlanetFile() {
  return LegacyPlanetFileBytes([](int i, int b) { return i * 11 + b * 5 + 3; });
}

std::string ConvertedPlanetFile(bool fixed) { return ConvertedPlanetFileBytes(LegacyPlanetFile(), fixed); }

enum class Planets { None, Current, Legacy };
enum class PlanetsAfter { Absent, Untouched, Fixed, Converted, ConvertedAndFixed };

struct StartCase {
  const char* Name;
  std::vector<std::string> Args;
  bool LegacyUsers;
  Planets PlanetFile;
  bool Config = true;
  bool Map = true;
  bool Allies = true;
  bool ReadOnlyDebugLog = false;
  int Status = 0;
  std::string Out;
  bool UsersConverted = false;
  PlanetsAfter PlanetsEnd = PlanetsAfter::Untouched;
};

const StartCase Cases[] = {
    {"DebugModeThenBothConversionsThenTheBanner",
     {"/DEBUG"},
     true,
     Planets::Legacy,
     true,
     true,
     false,
     false,
     0,
     DebugLine + UserMessage + PlanetMessage + Banner + Dots(100),
     true,
     PlanetsAfter::ConvertedAndFixed},
    // The Game data start has created ALLIES.DAT and converted both files
    // when it finds no configuration; the morale run never starts.
    {"NoConfigurationEndsBeforeTheBanner",
     {},
     true,
     Planets::Legacy,
     false,
     true,
     false,
     false,
     99,
     UserMessage + PlanetMessage + NoConfigMessage,
     true,
     PlanetsAfter::Converted},
    {"NoPlanetFileAfterTheWholeStartUp",
     {},
     false,
     Planets::None,
     true,
     true,
     false,
     false,
     99,
     Banner + NoPlanetsMessage,
     false,
     PlanetsAfter::Absent},
    {"MissingStarMapEndsBeforeTheBanner",
     {},
     false,
     Planets::Current,
     true,
     false,
     true,
     false,
     2,
     "",
     false,
     PlanetsAfter::Untouched},
    // The star map is read before the morale run looks for the planets.
    {"MissingStarMapComesBeforeTheMissingPlanetFile",
     {},
     false,
     Planets::None,
     true,
     false,
     true,
     false,
     2,
     "",
     false,
     PlanetsAfter::Absent},
    // The door session's start fails before the Game data start touches a
    // file: nothing converted, no ALLIES.DAT.
    {"ReadOnlyDebugLogEndsBeforeAnyDataFile",
     {"/DEBUG"},
     true,
     Planets::Legacy,
     true,
     true,
     false,
     true,
     5,
     DebugLine,
     false,
     PlanetsAfter::Untouched},
    {"PlainRun",
     {},
     false,
     Planets::Current,
     true,
     true,
     true,
     false,
     0,
     Banner + Dots(100),
     false,
     PlanetsAfter::Fixed},
};

class StartUpSequence : public testing::TestWithParam<StartCase> {};

TEST_P(StartUpSequence, RunsEveryStartOnceInOrderBeforeTheMoraleRun) {
  const StartCase& c = GetParam();
  TempDir dir;
  WriteGameFiles(dir);
  std::filesystem::remove(dir / "ALLIES.DAT");
  if (c.Allies) dir.Write("ALLIES.DAT", std::string(1400, '\x03'));
  if (!c.Config) std::filesystem::remove(dir / "VANTORRA.CFG");
  if (!c.Map) std::filesystem::remove(dir / "MAP-A.VT");
  if (c.LegacyUsers) dir.Write("USERS.VT", LegacyUserFile());
  std::string planetsBefore;
  if (c.PlanetFile == Planets::Current) planetsBefore = PlanetFileBytes(100);
  if (c.PlanetFile == Planets::Legacy) planetsBefore = LegacyPlanetFile();
  if (c.PlanetFile != Planets::None) dir.Write("PLANETS.VT", planetsBefore);
  const std::string oldLog = "an earlier run\r\n";
  if (c.ReadOnlyDebugLog) {
    dir.Write("DEBUG.LOG", oldLog);
    dir.MakeReadOnly("DEBUG.LOG");
  }

  RunResult r = RunProgram(MoralfixPath, c.Args, dir.Path);

  EXPECT_EQ(r.Status, c.Status);
  EXPECT_EQ(r.Out, c.Out);
  if (c.Status == 0) {
    EXPECT_EQ(r.Err, "");
  } else if (c.Status == 99) {
    const char* missing = r.Out.find("VANTORRA.CFG") != std::string::npos ? "VANTORRA.CFG" : "PLANETS.VT";
    EXPECT_EQ(r.Err, "moralfix: " + DirectoryAsSeen(MoralfixPath, dir.Path) + ": no " + std::string(missing) +
                         " (status 99)\n");
  } else {
    EXPECT_TRUE(IsErrorLine(r.Err, c.Status)) << r.Err;
  }

  // ALLIES.DAT: created all zero when missing, unless the run ended first;
  // an existing one is left alone.
  if (c.Allies) EXPECT_EQ(dir.Read("ALLIES.DAT"), std::string(1400, '\x03'));
  else if (c.ReadOnlyDebugLog) EXPECT_FALSE(dir.Exists("ALLIES.DAT"));
  else EXPECT_EQ(dir.Read("ALLIES.DAT"), std::string(1400, '\0'));

  if (c.LegacyUsers) {
    EXPECT_EQ(dir.Read("USERS.VT"), c.UsersConverted ? ConvertedUserFile() : LegacyUserFile());
  }
  EXPECT_FALSE(dir.Exists("USERS.TMP"));
  EXPECT_FALSE(dir.Exists("PLANETS.TMP"));

  switch (c.PlanetsEnd) {
    case PlanetsAfter::Absent: EXPECT_FALSE(dir.Exists("PLANETS.VT")); break;
    case PlanetsAfter::Untouched: EXPECT_EQ(dir.Read("PLANETS.VT"), planetsBefore); break;
    case PlanetsAfter::Fixed: EXPECT_EQ(dir.Read("PLANETS.VT"), FixedPlanetFileBytes(planetsBefore, 100)); break;
    case PlanetsAfter::Converted: EXPECT_EQ(dir.Read("PLANETS.VT"), ConvertedPlanetFile(false)); break;
    case PlanetsAfter::ConvertedAndFixed: EXPECT_EQ(dir.Read("PLANETS.VT"), ConvertedPlanetFile(true)); break;
  }

  // The door session starts once: one empty line and one start line per
  // run in debug mode.
  std::string log = dir.Read("DEBUG.LOG");
  if (c.ReadOnlyDebugLog) {
    EXPECT_EQ(log, oldLog);
  } else if (!c.Args.empty()) {
    EXPECT_EQ(log.rfind("\r\nDEBUG STARTED (", 0), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  } else {
    EXPECT_FALSE(dir.Exists("DEBUG.LOG"));
  }
}

INSTANTIATE_TEST_SUITE_P(GameDirectories, StartUpSequence, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<StartCase>& info) { return info.param.Name; });

// After the start-up the probes have answered as on a plain DOS PC with a
// colour console, no port is open and the transfer list is empty.
TEST(StartUpState, MachineModulesAfterTheStartUp) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  RunResult r = RunProgram(StartupStatePath, {}, dir.Path);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "");
  for (const char* line :
       {"DisplayKind=1\n", "MultitaskerKind=0\n", "PortOpen=0\n", "TransferReportMode=2\n", "TransferList=0\n"}) {
    EXPECT_NE(r.Out.find(line), std::string::npos) << line;
  }
  // Nothing but the variables: the display probe printed nothing.
  std::istringstream lines(r.Out);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.find('='), std::string::npos) << line;
  EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
}

}  // namespace
