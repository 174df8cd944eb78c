// The door switches of the command line, through startup-state.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "e2e/door_run.h"
#include "e2e/fixture.h"
#include "e2e/game_fixture.h"

namespace {

using Fields = std::map<std::string, std::string>;

// The session after a run without arguments, but for the fields that follow
// the clock.
const Fields& Defaults() {
  static const Fields defaults = {
      {"LockedBaud", "0"},       {"Baud", "38400"},          {"UseSessionBaud", "0"}, {"DebugMode", "0"},
      {"BbsName", "the BBS."},   {"TimeLimitMinutes", "30"}, {"RipForced", "0"},      {"GSwitchFlag", "1"},
      {"BaudInEffect", "14400"}, {"ASwitchValue", "30"},     {"NSwitchValue", "0"},   {"DropFilePath", ""},
      {"SysopName", "Sysop"},
  };
  return defaults;
}

struct SwitchCase {
  const char* Name;
  std::vector<std::string> Args;
  Fields Changed;  // the fields that differ from Defaults()
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

const SwitchCase kSwitchCases[] = {
    {"NoArguments", {}, {}},
    // The debug switch, and its near misses.
    {"DebugLowerCase", {"/debug"}, {{"DebugMode", "1"}}},
    {"DebugDashMixedCase", {"-Debug"}, {{"DebugMode", "1"}}},
    {"DebugUpperCase", {"/DEBUG"}, {{"DebugMode", "1"}}},
    {"DebugXIsADropPath", {"/DEBUGX"}, {{"DropFilePath", "EBUGX\\\\"}}},
    {"DebugWithoutSwitchCharacter", {"DEBUG"}, {}},
    {"DebugWithTwoDashes", {"--DEBUG"}, {}},
    // Drop-file paths. startup-state writes a backslash as two.
    {"DropPathGetsBackslash", {"/Dc:\\bbs"}, {{"DropFilePath", "c:\\\\bbs\\\\"}}},
    {"DropPathEndingInBackslashKept", {"-DC:\\BBS\\"}, {{"DropFilePath", "C:\\\\BBS\\\\"}}},
    {"BareDropSwitch", {"/D"}, {{"DropFilePath", "\\\\"}}},
    {"DropPathOf63", {"/D" + Repeat('p', 63)}, {{"DropFilePath", Repeat('p', 63) + "\\\\"}}},
    {"DropPathOf64LosesBackslash", {"/D" + Repeat('p', 64)}, {{"DropFilePath", Repeat('p', 64)}}},
    {"DropPathOf70Cut", {"/D" + Repeat('p', 70)}, {{"DropFilePath", Repeat('p', 64)}}},
    {"LastDropPathWins", {"/Dc:\\a", "-dd:\\b\\"}, {{"DropFilePath", "d:\\\\b\\\\"}}},
    // Locked baud rate.
    {"LockBaud", {"/L19200"}, {{"Baud", "19200"}, {"LockedBaud", "19200"}}},
    {"LockBaudLowerCase", {"-l9600"}, {{"Baud", "9600"}, {"LockedBaud", "9600"}}},
    {"LockBaudAlone", {"/L"}, {{"Baud", "0"}}},
    {"LockBaudNoNumber", {"/Lfast"}, {{"Baud", "0"}}},
    {"LockBaudAsTwoArguments", {"/L", "2400"}, {{"Baud", "0"}}},
    {"LockBaudSpaceSplitsArgument", {"/L 2400"}, {{"Baud", "0"}}},
    {"LastLockBaudWins", {"/L1200", "/L2400"}, {{"Baud", "2400"}, {"LockedBaud", "2400"}}},
    // N keeps the low eight bits; A the whole number.
    {"NSwitchLowEightBits", {"/N300"}, {{"NSwitchValue", "44"}}},
    {"NSwitchAlone", {"/N"}, {}},
    {"NSwitchLowerCase", {"-n7"}, {{"NSwitchValue", "7"}}},
    {"ASwitch", {"/A45"}, {{"ASwitchValue", "45"}}},
    {"ASwitchAlone", {"/A"}, {{"ASwitchValue", "0"}}},
    // R and G take no value: the rest of the argument is ignored.
    {"RipSwitch", {"/RIP"}, {{"RipForced", "1"}}},
    {"RipSwitchLowerCase", {"-r"}, {{"RipForced", "1"}}},
    {"GSwitchWithText", {"/GX"}, {}},
    // No switches.
    {"LoneSlash", {"/"}, {}},
    {"LoneDash", {"-"}, {}},
    {"OtherLetterAndPlainWord", {"/X5", "hello", "/5"}, {}},
    {"AllTogether",
     {"/L2400", "/N5", "/A10", "/R", "/G", "/Dx"},
     {{"Baud", "2400"},
      {"LockedBaud", "2400"},
      {"NSwitchValue", "5"},
      {"ASwitchValue", "10"},
      {"RipForced", "1"},
      {"DropFilePath", "x\\\\"}}},
    // The command tail holds 127 characters: "/D" and 120 characters, a
    // space, and the first four characters of "/L2400".
    {"CommandTailCutAt127",
     {"/D" + Repeat('p', 120), "/L2400"},
     {{"Baud", "24"}, {"LockedBaud", "24"}, {"DropFilePath", Repeat('p', 64)}}},
    // Every character up to 32 separates arguments, a tab among them.
    {"TabSeparatesArguments", {"/A5\t/N7"}, {{"ASwitchValue", "5"}, {"NSwitchValue", "7"}}},
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.Name; }

class SwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, SetsTheSessionFields) {
  const SwitchCase& c = GetParam();
  if (WindowsPrograms() && QuotedUnderWine(c.Args))
    GTEST_SKIP()
        << "wine puts an argument with a space or a tab in quotes, and the Windows program keeps them, as DOS did";
  TempDir dir;
  WriteGameFiles(dir);
  RunResult run = RunProgram(StartupStatePath, c.Args, dir.Path);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Err, "");

  Fields expected = Defaults();
  for (const auto& [name, value] : c.Changed) expected[name] = value;
  StartupState state = ParseStartupState(run.Out);
  for (const auto& [name, value] : expected) EXPECT_EQ(state[name], value) << name;

  // Only debug mode announces itself and writes the log.
  bool debug = expected["DebugMode"] == "1";
  EXPECT_EQ(run.Out.starts_with(DebugModeLine), debug);
  EXPECT_EQ(run.Out.find("DEBUG MODE") == std::string::npos, !debug);
  EXPECT_EQ(dir.Exists("DEBUG.LOG"), debug);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, SwitchTest, testing::ValuesIn(kSwitchCases),
                         [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.Name); });

// The start readings, the end minute and the start time follow the clock of
// the run: local time, 1 January 1970 counted as day 1.
TEST(SessionClock, StartReadingsAndEndMinuteFollowTheClock) {
  TempDir dir;
  WriteGameFiles(dir);
  TimedRun run = RunTimed(StartupStatePath, {"/L19200"}, dir);
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  StartupState state = ParseStartupState(run.Result.Out);

  // The value that a field holds must be the one it has at some second of
  // the run.
  auto expectAtSomeSecond = [&](const std::string& name, auto valueAt) {
    for (const std::tm& t : run.Moments)
      if (state[name] == valueAt(t)) return;
    ADD_FAILURE() << name << "=" << state[name] << " matches no second of the run";
  };
  expectAtSomeSecond("StartTimeText",
                     [](const std::tm& t) { return TwoDigitText(t.tm_hour) + ":" + TwoDigitText(t.tm_min); });
  expectAtSomeSecond("StartSecondOfDay",
                     [](const std::tm& t) { return std::to_string(t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec); });
  expectAtSomeSecond("StartSeconds", [](const std::tm& t) { return std::to_string(GameSeconds(t)); });
  expectAtSomeSecond("EndMinute", [](const std::tm& t) { return std::to_string(GameSeconds(t) / 60 + 30); });
  // A locked baud rate does not change the rate in effect.
  EXPECT_EQ(state["BaudInEffect"], "14400");
}

}  // namespace
