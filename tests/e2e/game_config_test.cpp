// VANTORRA.CFG through startup-state: the settings that each file gives.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"

namespace {

// Every setting of the configuration at its start value.
const std::map<std::string, std::string>& StartValues() {
  // Values are written as startup-state prints them: switches as 1 or 0, numbers as decimal text,
  // an unset text as an empty string. The map is built on the first call and shared by reference
  // afterwards, so a case describes only how it differs from it.
  static const std::map<std::string, std::string> values = {
      {"SystemName[1]", "Arakis"},
      {"SystemName[2]", "Ballox"},
      {"SystemName[3]", "C'min"},
      {"SystemName[4]", "Darmok"},
      {"SystemName[5]", "Eggda"},
      {"SystemName[6]", "Flutis"},
      {"SystemName[7]", "G'itit"},
      {"SystemName[8]", "Hroon"},
      {"SystemName[9]", "Ikannis"},
      {"SystemName[10]", "Jarrad"},
      {"CompName", "The Terminator"},
      {"Adjust", "60"},
      {"CompLaunch", "25"},
      {"CompScout", "25"},
      {"ShipRange", "20"},
      {"Timeout", "0"},
      {"OtherNode", "0"},
      {"EasyGame", "1"},
      {"Privacy", "1"},
      {"DoorText", "DOOR"},
      {"LogMode", "N"},
      {"MinAutoFleet", "300"},
      {"ConfigSysopName", ""},
      {"StartShips", "20"},
      {"ToWin", "100"},
      {"BonusShips", "10"},
      {"ScoutRange", "2"},
      {"LoHwPlanet", "0"},
      {"CashFactor", "10"},
      {"HwBounty", "0"},
  };
  return values;
}

// Runs startup-state once in a fresh game directory, so no case sees files that an earlier one
// left. The checks here are EXPECT because a gtest ASSERT can't be used in a function that returns
// a value. A failed run therefore still gives back a state, in which absent settings read as
// "<missing NAME>".
StartupState RunWithConfig(const std::string& config) {
  TempDir dir;
  LayOutGameDirectory(dir);
  // This has to follow the layout, which writes a VANTORRA.CFG of its own holding just a comment
  // line.
  dir.Write("VANTORRA.CFG", config);
  RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  return ParseStartupState(run.Out);
}

struct ConfigCase {
  std::string Config;
  std::map<std::string, std::string> Changed;  // everything else keeps its start value
};

// Compares every known setting for each case, not just the changed ones, so a key that also
// disturbs another setting fails too. For "ADJUST 0" with Adjust expected as 1, the other 29
// settings must still show their start values.
void ExpectSettings(const std::vector<ConfigCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("VANTORRA.CFG: \"" + c.Config + "\"");
    StartupState state = RunWithConfig(c.Config);
    // Output lines without an equals sign land in Messages, so this also requires that odd or
    // unusable configuration lines draw no complaint on the console.
    EXPECT_TRUE(state.Messages.empty());
    for (const auto& [name, start] : StartValues()) {
      auto changed = c.Changed.find(name);
      EXPECT_EQ(state[name], changed == c.Changed.end() ? start : changed->second) << name;
    }
    // The loop above looks up names from StartValues alone, so a misspelt name in a case would be
    // passed over there. This turns it into a failure.
    for (const auto& [name, value] : c.Changed) EXPECT_TRUE(StartValues().count(name)) << "no setting " << name;
  }
}

// The last case puts byte 26 first, which ends the text before ADJUST is reached. Its literal is
// split in two because A and D are hex digits and would otherwise be taken into the \x escape.
TEST(GameConfig, FilesWithoutSettingsKeepTheStartValues) {
  ExpectSettings({
      {"", {}},
      {"; Vantorra\r\n;ADJUST 5\r\n\r\n;\r\n", {}},
      {"\r\n\r\n\r\n", {}},
      {"\x1a"
       "ADJUST 5\r\n",
       {}},
  });
}

// Each value differs from its start value, so a key without effect is noticed, and the numbers
// differ from one another, so two crossed keys are noticed as well. DoorText is the one setting
// left out: a later test shows that a DOORTEXT line sets nothing.
TEST(GameConfig, EveryKeySetsItsSetting) {
  ExpectSettings(
      {{"SYSTEM1 One\r\nSYSTEM2 Two\r\nSYSTEM3 Three\r\nSYSTEM4 Four\r\nSYSTEM5 Five\r\n"
        "SYSTEM6 Six\r\nSYSTEM7 Seven\r\nSYSTEM8 Eight\r\nSYSTEM9 Nine\r\nSYSTEM10 Ten\r\n"
        "COMPNAME Hal\r\nADJUST 61\r\nCOMPLAUNCH 26\r\nCOMPSCOUT 27\r\nSHIPRANGE 21\r\n"
        "TIMEOUT 15\r\nOTHERNODE yes\r\nEASYGAME no\r\nPRIVACY no\r\nLOGMODE Y\r\n"
        "MINAUTOFLEET 301\r\nSYSOPNAME Jo Sysop\r\nSTARTSHIPS 30\r\nTOWIN 50\r\n"
        "BONUSSHIPS 11\r\nSCOUTRANGE 3\r\nLOHW_PLANET 4\r\nCASHFACTOR 12\r\nHWBOUNTY 5000\r\n",
        {{"SystemName[1]", "One"},   {"SystemName[2]", "Two"},
         {"SystemName[3]", "Three"}, {"SystemName[4]", "Four"},
         {"SystemName[5]", "Five"},  {"SystemName[6]", "Six"},
         {"SystemName[7]", "Seven"}, {"SystemName[8]", "Eight"},
         {"SystemName[9]", "Nine"},  {"SystemName[10]", "Ten"},
         {"CompName", "Hal"},        {"Adjust", "61"},
         {"CompLaunch", "26"},       {"CompScout", "27"},
         {"ShipRange", "21"},        {"Timeout", "15"},
         {"OtherNode", "1"},         {"EasyGame", "0"},
         {"Privacy", "0"},           {"LogMode", "Y"},
         {"MinAutoFleet", "301"},    {"ConfigSysopName", "Jo Sysop"},
         {"StartShips", "30"},       {"ToWin", "50"},
         {"BonusShips", "11"},       {"ScoutRange", "3"},
         {"LoHwPlanet", "4"},        {"CashFactor", "12"},
         {"HwBounty", "5000"}}}});
}

// A number is first cut to the width of its setting and then clamped. STARTSHIPS 65547 shows the
// order: cut to 16 bits it is 11, which lies within 10 to 1000 and stays, while clamping first
// would give 1000. ToWin is an unsigned byte, so 300 becomes 44 and -1 becomes 255, then 100.
// HwBounty has 32 bits. Text that is no number counts as 0 and then rises to the lower bound,
// which makes "ADJUST abc" 1.
TEST(GameConfig, ClampsWorkOnTheCutValues) {
  ExpectSettings({
      {"ADJUST 0", {{"Adjust", "1"}}},
      {"ADJUST -1", {{"Adjust", "1"}}},
      {"ADJUST 1", {{"Adjust", "1"}}},
      {"ADJUST 32767", {{"Adjust", "32767"}}},
      {"ADJUST 40000", {{"Adjust", "1"}}},  // -25536
      {"ADJUST 65538", {{"Adjust", "2"}}},
      {"ADJUST abc", {{"Adjust", "1"}}},
      {"STARTSHIPS 9", {{"StartShips", "10"}}},
      {"STARTSHIPS 10", {{"StartShips", "10"}}},
      {"STARTSHIPS 1000", {{"StartShips", "1000"}}},
      {"STARTSHIPS 1001", {{"StartShips", "1000"}}},
      {"STARTSHIPS 65536", {{"StartShips", "10"}}},    // 0
      {"STARTSHIPS 65547", {{"StartShips", "11"}}},    // 11
      {"STARTSHIPS 70000", {{"StartShips", "1000"}}},  // 4464
      {"BONUSSHIPS -1", {{"BonusShips", "0"}}},
      {"BONUSSHIPS 0", {{"BonusShips", "0"}}},
      {"BONUSSHIPS 1000", {{"BonusShips", "1000"}}},
      {"BONUSSHIPS 1001", {{"BonusShips", "1000"}}},
      {"BONUSSHIPS 65535", {{"BonusShips", "0"}}},  // -1
      {"BONUSSHIPS many", {{"BonusShips", "0"}}},
      {"HWBOUNTY -5", {{"HwBounty", "0"}}},
      {"HWBOUNTY 1000000", {{"HwBounty", "1000000"}}},
      {"HWBOUNTY 1000001", {{"HwBounty", "1000000"}}},
      {"HWBOUNTY 2000000", {{"HwBounty", "1000000"}}},
      {"HWBOUNTY 2147483647", {{"HwBounty", "1000000"}}},
      {"HWBOUNTY 2147483648", {{"HwBounty", "0"}}},  // no number
      {"HWBOUNTY $FF", {{"HwBounty", "255"}}},
      {"HWBOUNTY $FFFFFFFF", {{"HwBounty", "0"}}},  // -1
      {"HWBOUNTY 1 000", {{"HwBounty", "1000"}}},
      {"TOWIN 5", {{"ToWin", "10"}}},
      {"TOWIN 9", {{"ToWin", "10"}}},
      {"TOWIN 10", {{"ToWin", "10"}}},
      {"TOWIN 100", {{"ToWin", "100"}}},
      {"TOWIN 101", {{"ToWin", "100"}}},
      {"TOWIN 250", {{"ToWin", "100"}}},
      {"TOWIN 300", {{"ToWin", "44"}}},
      {"TOWIN 256", {{"ToWin", "10"}}},  // 0
      {"TOWIN -1", {{"ToWin", "100"}}},  // 255, compared unsigned
      {"CASHFACTOR 0", {{"CashFactor", "1"}}},
      {"CASHFACTOR 1", {{"CashFactor", "1"}}},
      {"CASHFACTOR -3", {{"CashFactor", "1"}}},
      {"CASHFACTOR lots", {{"CashFactor", "1"}}},
      {"CASHFACTOR 65536", {{"CashFactor", "1"}}},
      {"CASHFACTOR 32767", {{"CashFactor", "32767"}}},
      // The unbounded settings keep whatever the cut leaves.
      {"TIMEOUT 300", {{"Timeout", "44"}}},
      {"TIMEOUT -1", {{"Timeout", "255"}}},
      {"COMPLAUNCH 70000", {{"CompLaunch", "4464"}}},
      {"SHIPRANGE 40000", {{"ShipRange", "-25536"}}},
      {"COMPSCOUT -40000", {{"CompScout", "25536"}}},
      {"MINAUTOFLEET -1", {{"MinAutoFleet", "-1"}}},
      {"SCOUTRANGE 0", {{"ScoutRange", "0"}}},
      {"LOHW_PLANET $FFFF", {{"LoHwPlanet", "-1"}}},
      // The clamps come after the whole file, on the last value.
      {"TOWIN 50\r\nTOWIN 5\r\n", {{"ToWin", "10"}}},
      {"TOWIN 5\r\nTOWIN 50\r\n", {{"ToWin", "50"}}},
  });
}

// The key is what stands before the first space, and it must match in full once upper-cased. A
// leading space leaves an empty key, a tab or an equals sign becomes part of the key, and a line
// without a space has no value to set. SYSTEM01 is not SYSTEM1. When a key is repeated, the later
// line wins.
TEST(GameConfig, KeysAreCutAtTheFirstSpaceAndUpperCased) {
  ExpectSettings({
      {"towin 5", {{"ToWin", "10"}}},
      {"Adjust 7", {{"Adjust", "7"}}},
      {"lohw_planet 9", {{"LoHwPlanet", "9"}}},
      {"system10 Omega", {{"SystemName[10]", "Omega"}}},
      {"ADJUST 5\r\nADJUST 7\r\n", {{"Adjust", "7"}}},
      // Lines that set nothing.
      {" ADJUST 5", {}},
      {"ADJUST=5", {}},
      {"ADJUST\t5", {}},
      {"ADJUST\t 5", {}},
      {"ADJUST", {}},
      {";ADJUST 5", {}},
      {"ADJUSTX 5\r\nXADJUST 5", {}},
      {"SYSTEM0 X\r\nSYSTEM11 X\r\nSYSTEM01 X\r\nDOORTEXT X", {}},
  });
}

// Text values lose control characters and outer spaces but keep inner ones, while numbers lose all
// spaces, so "1 2" is 12. System names are cut to 8 characters, the other names that are too long
// here to 36. Switches and LogMode go by the first character left: y, t or 1 means yes, and
// LogMode keeps its case. An empty value turns a switch off but leaves LogMode as it was. The
// expected sysop name has its backslash doubled and its high byte as \xc8, the form in which it is
// printed.
TEST(GameConfig, ValuesAreCleanedAndCutToTheirSettings) {
  ExpectSettings({
      {"COMPNAME   Big \t Bad  Bot  ", {{"CompName", "Big  Bad  Bot"}}},
      {"COMPNAME Deep\tThought", {{"CompName", "DeepThought"}}},
      {"COMPNAME " + std::string(40, 'c'), {{"CompName", std::string(36, 'c')}}},
      {"SYSOPNAME  \x7fJo\x01"
       "e ",
       {{"ConfigSysopName", "Joe"}}},
      {"SYSOPNAME C:\\BBS \xc8", {{"ConfigSysopName", "C:\\\\BBS \\xc8"}}},
      {"SYSTEM1 Alpha Centauri", {{"SystemName[1]", "Alpha Ce"}}},
      {"ADJUST  5 ", {{"Adjust", "5"}}},
      {"ADJUST 1 2", {{"Adjust", "12"}}},
      // 99 characters from the space: 98 after it.
      {"HWBOUNTY " + std::string(96, ' ') + "12", {{"HwBounty", "12"}}},
      {"HWBOUNTY " + std::string(97, ' ') + "12", {{"HwBounty", "1"}}},
      {"LOGMODE yes", {{"LogMode", "y"}}},
      {"LOGMODE   Full", {{"LogMode", "F"}}},
      {"EASYGAME no", {{"EasyGame", "0"}}},
      {"EASYGAME 0", {{"EasyGame", "0"}}},
      {"EASYGAME no\r\nEASYGAME Yes", {}},
      {"PRIVACY F", {{"Privacy", "0"}}},
      {"PRIVACY false\r\nPRIVACY true", {}},
      {"OTHERNODE 1", {{"OtherNode", "1"}}},
      {"OTHERNODE t", {{"OtherNode", "1"}}},
      {"OTHERNODE \t y", {{"OtherNode", "1"}}},
      {"OTHERNODE Never", {}},
      // An empty value: no yes, and no character for the mode.
      {"EASYGAME ", {{"EasyGame", "0"}}},
      {"EASYGAME \t ", {{"EasyGame", "0"}}},
      {"LOGMODE ", {}},
      {"LOGMODE y\r\nLOGMODE \x01\r\n", {{"LogMode", "y"}}},
  });
}

// A carriage return ends a line; a line feed counts as part of the ending just when it follows
// one. In "ADJUST 5\nCASHFACTOR 3\n" the whole text is thus a single ADJUST line whose value is no
// number, giving 0 and then the minimum 1.
TEST(GameConfig, LinesFollowTheTextFileRules) {
  // The semicolon and 254 fillers make exactly 255 characters, so "ADJUST 5" starts at the first
  // one past the limit. Were the remainder read as a new line, Adjust would become 5 and the case
  // would fail.
  std::string longComment = ";" + std::string(254, 'x') + "ADJUST 5" + std::string(37, ' ');
  ASSERT_EQ(longComment.size(), 300u);
  ExpectSettings({
      // The rest of a line past 255 characters is skipped, not read as a line.
      {longComment + "\r\nCASHFACTOR 3\r\n", {{"CashFactor", "3"}}},
      {"COMPNAME " + std::string(291, 'a') + "\r\nADJUST 5", {{"CompName", std::string(36, 'a')}, {"Adjust", "5"}}},
      // A bare line feed is part of the line: one line, cleaned.
      {"ADJUST 5\nCASHFACTOR 3\n", {{"Adjust", "1"}}},
      {"COMPNAME Hal\nADJUST 5\n", {{"CompName", "HalADJUST 5"}}},
      {";comment\nADJUST 5\n", {}},
      {"ADJUST 5\n\rCASHFACTOR 3", {{"Adjust", "5"}, {"CashFactor", "3"}}},
      {"ADJUST 5\r\r\nCASHFACTOR 3\r\n", {{"Adjust", "5"}, {"CashFactor", "3"}}},
      {"ADJUST 5\r\nCASHFACTOR 3", {{"Adjust", "5"}, {"CashFactor", "3"}}},
      // The byte 26 ends the text.
      {"ADJUST 5\r\n\x1a"
       "CASHFACTOR 3\r\n",
       {{"Adjust", "5"}}},
      {"ADJUST 5\x1a"
       "7\r\nCASHFACTOR 3\r\n",
       {{"Adjust", "5"}}},
  });
}

TEST(GameConfig, FileNameInAnyCaseAndReadOnly) {
  TempDir dir;
  LayOutGameDirectory(dir);
  // Where file names are case-sensitive, the laid-out upper-case file would otherwise remain
  // beside the lower-case one and could be read in its place.
  std::filesystem::remove(dir / "VANTORRA.CFG");
  dir.Write("vantorra.cfg", "ADJUST 5\r\n");
  dir.MakeReadOnly("vantorra.cfg");
  RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(ParseStartupState(run.Out)["Adjust"], "5");
  EXPECT_EQ(dir.Read("vantorra.cfg"), "ADJUST 5\r\n");
}

// Without the file nothing goes on: the message, three beeps, 99. What the
// start-up did before stays done.
TEST(GameConfig, MissingFileEndsTheRunAfterTheConversions) {
  // The second round puts a directory where the file should be. It must end with the same status
  // and console output, and differ just in the reason on the error line.
  for (bool asDirectory : {false, true}) {
    SCOPED_TRACE(asDirectory ? "a directory VANTORRA.CFG" : "no VANTORRA.CFG");
    TempDir dir;
    LayOutGameDirectory(dir);
    std::filesystem::remove(dir / "VANTORRA.CFG");
    if (asDirectory) dir.MakeDirectory("VANTORRA.CFG");
    // 6400 bytes are 100 old user records of 64 bytes, which become 100 records of 256, the 25600
    // checked below. The planet file replaces the laid-out one with a size that the run converts
    // as well.
    dir.Write("USERS.VT", std::string(6400, 'u'));
    dir.Write("PLANETS.VT", std::string(1000, 'p'));

    // A steady clock is unaffected by changes to the system time. The span includes starting the
    // program, which can only lengthen it, so the lower bound for the tones still holds.
    auto start = std::chrono::steady_clock::now();
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
    auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(run.Status, 99);
    EXPECT_EQ(run.Out,
              "New User File Format: Converting\n"
              "New Planet File Format: Converting\n"
              "UNABLE TO OPEN VANTORRA.CFG!  FATAL ERROR!\n");
    EXPECT_EQ(run.Err, "moralfix: " + DirectoryAsSeen(MoralfixPath, dir.Path) + ": no VANTORRA.CFG" +
                           (asDirectory ? ": it is a directory" : "") + " (status 99)\n");
    // Three tones of 100 ms each, one after the other.
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
    EXPECT_LT(elapsed, std::chrono::seconds(5));
    // The layout leaves ALLIES.DAT out, so finding it filled with zeros shows that the run created
    // it before it stopped at the configuration.
    EXPECT_EQ(dir.Read("ALLIES.DAT"), std::string(1400, '\0'));
    EXPECT_EQ(dir.Read("USERS.VT").size(), 25600u);
    EXPECT_EQ(dir.Read("PLANETS.VT").size(), 25600u);
    EXPECT_FALSE(dir.Exists("USERS.TMP"));
    EXPECT_FALSE(dir.Exists("PLANETS.TMP"));
  }
}

}  // namespace
