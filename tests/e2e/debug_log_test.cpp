// DEBUG.LOG as a run in debug mode leaves it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/door_run.h"
#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

// The log's lines after the start line, each with its CR LF.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The log must hold what it held before, an empty line, the start line at
// one second of the run, then the given lines.
void ExpectLog(const TimedRun& run, const std::string& program, const std::string& log, const std::string& before,
               const std::string& after) {
  for (const std::tm& t : run.Moments)
    if (log ==
        before + "\r\nDEBUG STARTED (" + TimestampText(t) + ") for " + ProgramPathAsSeen(program) + "\r\n" + after)
      return;
  ADD_FAILURE() << "DEBUG.LOG holds:\n" << log;
}

TEST(DebugLogRun, AnnouncesDebugModeAndWritesTheLinesOfTheRun) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  TimedRun run = RunTimed(MoralfixPath, {"/DEBUG", "/R", "/Dc:\\bbs", "/L2400"}, dir);
  EXPECT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(run.Result.Err, "");
  EXPECT_EQ(run.Result.Out, DebugModeLine + Banner + Dots(100));
  ExpectLog(run, MoralfixPath, dir.Read("DEBUG.LOG"), "",
            Lines({"Path to Drop File set to c:\\bbs\\", "RIP Mode forced", "Lock baudrate at 2400"}));
}

struct OrderCase {
  const char* Name;
  std::vector<std::string> Args;
  std::string After;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.Name; }

class DebugLogOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(DebugLogOrderTest, DropLinesComeBeforeBaudAndRipLines) {
  TempDir dir;
  WriteGameFiles(dir);
  TimedRun run = RunTimed(StartupStatePath, GetParam().Args, dir);
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_TRUE(run.Result.Out.starts_with(DebugModeLine));
  ExpectLog(run, StartupStatePath, dir.Read("DEBUG.LOG"), "", GetParam().After);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, DebugLogOrderTest,
    testing::Values(OrderCase{"DebugSwitchLast",
                              {"/R", "/Dc:\\x", "/L2400", "/DEBUG"},
                              Lines({"Path to Drop File set to c:\\x\\", "RIP Mode forced", "Lock baudrate at 2400"})},
                    OrderCase{"EachSwitchItsOwnLine",
                              {"-debug", "/L1", "/Da", "-r", "-Db\\", "/Lfast"},
                              Lines({"Path to Drop File set to a\\", "Path to Drop File set to b\\",
                                     "Lock baudrate at 1", "RIP Mode forced", "Lock baudrate at 0"})},
                    OrderCase{"NoOtherSwitches", {"/DEBUG", "/N5", "/G", "/A1"}, ""}),
    [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.Name); });

// An existing log: its content stays, but a byte 26 among its last 128 bytes
// cuts it at the first such byte there before the new lines.
struct ExistingLogCase {
  const char* Name;
  std::string Before;
  std::string Kept;
};

std::string WithEndMark(std::size_t size, std::initializer_list<std::size_t> marks) {
  std::string bytes(size, 'a');
  for (std::size_t i = 0; i < size; i += 40) bytes[i] = '\r', bytes[i + 1] = '\n';
  for (std::size_t m : marks) bytes[m] = '\x1a';
  return bytes;
}

void PrintTo(const ExistingLogCase& c, std::ostream* os) { *os << c.Name; }

class ExistingLogTest : public testing::TestWithParam<ExistingLogCase> {};

TEST_P(ExistingLogTest, AddsAfterWhatTheLogHeld) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("DEBUG.LOG", GetParam().Before);
  TimedRun run = RunTimed(StartupStatePath, {"/DEBUG", "/RIP"}, dir);
  ASSERT_EQ(run.Result.Status, 0) << run.Result.Err;
  ExpectLog(run, StartupStatePath, dir.Read("DEBUG.LOG"), GetParam().Kept, Lines({"RIP Mode forced"}));
}

INSTANTIATE_TEST_SUITE_P(
    Logs, ExistingLogTest,
    testing::Values(
        ExistingLogCase{"EarlierRunKept", "\r\nDEBUG STARTED (Jan 01 00:00:00) for C:\\VT\\VT.EXE\r\n",
                        "\r\nDEBUG STARTED (Jan 01 00:00:00) for C:\\VT\\VT.EXE\r\n"},
        ExistingLogCase{"EmptyLogKept", "", ""},
        // Of 200 bytes the last 128 start at byte 72.
        ExistingLogCase{"MarkJustBeforeTheLast128Kept", WithEndMark(200, {71}), WithEndMark(200, {71})},
        ExistingLogCase{"MarkFirstOfTheLast128Cuts", WithEndMark(200, {72}), WithEndMark(200, {}).substr(0, 72)},
        ExistingLogCase{"FirstOfTwoMarksCuts", WithEndMark(200, {150, 180}), WithEndMark(200, {}).substr(0, 150)},
        ExistingLogCase{"MarkAsLastByteCuts", WithEndMark(200, {199}), WithEndMark(200, {}).substr(0, 199)},
        ExistingLogCase{"ShortLogCutAtItsMark",
                        "ab\x1a"
                        "cd\x1a",
                        "ab"},
        ExistingLogCase{"LogOfOnlyAMark", "\x1a", ""}),
    [](const testing::TestParamInfo<ExistingLogCase>& info) { return std::string(info.param.Name); });

// A log of gigabytes, sparse so that only its offsets are large: the new
// lines go at its end, or at a byte 26 among its last 128 bytes, past the 2
// GiB and the 4 GiB that 32-bit offsets hold, and only its end is read.
struct LargeLogCase {
  const char* Name;
  int64_t Size;
  std::string Tail;  // the last bytes of the log
  std::string Kept;  // what is left of them before the new lines
};

void PrintTo(const LargeLogCase& c, std::ostream* os) { *os << c.Name; }

class LargeLogTest : public testing::TestWithParam<LargeLogCase> {};

TEST_P(LargeLogTest, AddsAtTheEndOfTheLog) {
  const LargeLogCase& c = GetParam();
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  if (!dir.WriteSparse("DEBUG.LOG", "", c.Size, c.Tail))
    GTEST_SKIP() << "the temporary directory keeps no sparse files";
  TimedRun run = RunTimed(MoralfixPath, {"/DEBUG", "/R"}, dir);
  EXPECT_EQ(run.Result.Status, 0) << run.Result.Err;
  EXPECT_EQ(run.Result.Err, "");
  EXPECT_EQ(run.Result.Out, DebugModeLine + Banner + Dots(100));
  // The bytes before the tail stay as they were.
  constexpr int64_t Before = 16;
  std::string end = dir.ReadPart("DEBUG.LOG", c.Size - static_cast<int64_t>(c.Tail.size()) - Before);
  ASSERT_GE(end.size(), static_cast<std::size_t>(Before));
  EXPECT_EQ(end.substr(0, Before), std::string(Before, '\0'));
  ExpectLog(run, MoralfixPath, end.substr(Before), c.Kept, Lines({"RIP Mode forced"}));
}

constexpr int64_t GiB = int64_t{1} << 30;

INSTANTIATE_TEST_SUITE_P(Logs, LargeLogTest,
                         testing::Values(LargeLogCase{"Past2GiB", 2 * GiB + 100, "old run\r\n", "old run\r\n"},
                                         LargeLogCase{"Of4GiB", 4 * GiB, "old run\r\n", "old run\r\n"},
                                         LargeLogCase{"MarkPast4GiBCuts", 4 * GiB + 200,
                                                      "old run\r\n\x1a"
                                                      "after the mark",
                                                      "old run\r\n"}),
                         [](const testing::TestParamInfo<LargeLogCase>& info) { return std::string(info.param.Name); });

// A log that cannot be written ends the run with 5 as soon as debug mode is
// announced, before the game's data files are touched.
struct UnwritableLogCase {
  const char* Name;
  void (*Lay)(const TempDir&);
  bool IsFile;
};

void PrintTo(const UnwritableLogCase& c, std::ostream* os) { *os << c.Name; }

class UnwritableLogTest : public testing::TestWithParam<UnwritableLogCase> {};

TEST_P(UnwritableLogTest, EndsWithAccessDeniedBeforeTheDataFiles) {
  TempDir dir;
  WriteGameFiles(dir);
  std::filesystem::remove(dir / "ALLIES.DAT");
  std::string oldUsers(6400, 'u');
  std::string oldPlanets(1000, 'p');
  dir.Write("USERS.VT", oldUsers);
  dir.Write("PLANETS.VT", oldPlanets);
  GetParam().Lay(dir);
  RunResult run = RunProgram(MoralfixPath, {"/DEBUG", "/R"}, dir.Path);
  EXPECT_EQ(run.Status, 5);
  EXPECT_EQ(run.Out, DebugModeLine);
  EXPECT_TRUE(IsErrorLine(run.Err, 5)) << run.Err;
  // Nothing created (no ALLIES.DAT, no temporary file), nothing converted.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path)) names.insert(entry.path().filename());
  EXPECT_EQ(names,
            (std::set<std::string>{"DEBUG.LOG", "MAP-A.VT", "PLANETS.VT", "UPDATE.VT", "USERS.VT", "VANTORRA.CFG"}));
  EXPECT_EQ(dir.Read("USERS.VT"), oldUsers);
  EXPECT_EQ(dir.Read("PLANETS.VT"), oldPlanets);
  if (GetParam().IsFile) {
    EXPECT_EQ(dir.Read("DEBUG.LOG"), "old\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, UnwritableLogTest,
    testing::Values(UnwritableLogCase{"ReadOnly",
                                      [](const TempDir& dir) {
                                        dir.Write("DEBUG.LOG", "old\r\n");
                                        dir.MakeReadOnly("DEBUG.LOG");
                                      },
                                      true},
                    UnwritableLogCase{"Directory", [](const TempDir& dir) { dir.MakeDirectory("DEBUG.LOG"); }, false}),
    [](const testing::TestParamInfo<UnwritableLogCase>& info) { return std::string(info.param.Name); });

TEST(DebugLogRun, DebugModeOffWritesNoLog) {
  TempDir dir;
  WriteGameFiles(dir);
  RunResult run = RunProgram(StartupStatePath, {"/R", "/Dc:\\x", "/L2400", "/DEBUGX"}, dir.Path);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_FALSE(dir.Exists("DEBUG.LOG"));
  EXPECT_EQ(run.Out.find("DEBUG MODE"), std::string::npos);
}

// A start line that a file-size limit cuts off part of the way is taken
// back: the log keeps whole lines, the empty line before it the last
// (ulimit -f 1 on a log of 1,000 bytes).
TEST(DebugLogRun, ALineCutOffByAFileSizeLimitIsTakenBack) {
  if (WindowsPrograms()) GTEST_SKIP() << "Windows has no file-size limit of a process";
  TempDir dir;
  WriteGameFiles(dir);
  const std::string log = std::string(998, 'x') + "\r\n";
  dir.Write("DEBUG.LOG", log);
  RunOptions options;
  options.FileSizeLimit = 1024;
  options.KillAfterMs = 30000;
  RunResult run = RunProgram(MoralfixPath, {"/DEBUG"}, dir.Path, options);
  EXPECT_EQ(run.Status, 101) << run.Err;
  EXPECT_EQ(WhatFailed(run.Err, 101), "write DEBUG.LOG: File too large");
  EXPECT_EQ(dir.Read("DEBUG.LOG"), log + "\r\n");
}

}  // namespace
