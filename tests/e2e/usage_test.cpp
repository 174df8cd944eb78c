// The program's own options, --help, /? and --version, through the built
// moralfix: only as the whole command line (beside -C DIR), and touching
// nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "e2e/game_fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

const std::string VersionLine = "moralfix " MORALFIX_VERSION "\n";
const std::string UsageFirstLine = "Usage: moralfix [-C DIR] [/DEBUG] [/Dpath] [/Lbaud] [/G] [/Nn] [/An] [/R]\n";

// Every entry of a directory: its bytes and its modification time, so that
// a file written back unchanged still counts as touched.
struct Entry {
  std::string Bytes;
  std::filesystem::file_time_type Modified;
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

Snapshot Take(const TempDir& dir) {
  Snapshot snapshot;
  for (const auto& item : std::filesystem::directory_iterator(dir.Path)) {
    std::string name = item.path().filename().string();
    snapshot[name] = {item.is_regular_file() ? dir.Read(name) : "<not a file>", item.last_write_time()};
  }
  return snapshot;
}

std::string Names(const Snapshot& snapshot) {
  std::string names;
  for (const auto& [name, entry] : snapshot) names += name + " ";
  return names;
}

// A game on which any door run would do every part of the start-up that
// writes: ALLIES.DAT missing, USERS.VT and PLANETS.VT in the old formats.
void LayOutGameThatNeedsEveryConversion(const TempDir& dir) {
  LayOutGameDirectory(dir);
  dir.Write("USERS.VT", std::string(6400, '\x21'));
  dir.Write("PLANETS.VT", std::string(1000, '\x07'));
}

const std::string ConversionLines = "New User File Format: Converting\nNew Planet File Format: Converting\n";

void ExpectUsage(const std::string& out) {
  EXPECT_EQ(out.substr(0, UsageFirstLine.size()), UsageFirstLine);
  for (const char* word :
       {"/DEBUG", "/Dpath", "/Lbaud", "/G", "/Nn", "/An", "/R", "--help", "/?", "--version", "--check", "-C DIR"})
    EXPECT_NE(out.find(word), std::string::npos) << word;
  for (const char* file : {"VANTORRA.CFG", "PLANETS.VT", "USERS.VT", "ALLIES.DAT", "UPDATE.VT", "MAP-?.VT", "DEBUG.LOG",
                           "PLANETS.TMP", "USERS.TMP", "ALLIES.TMP"})
    EXPECT_NE(out.find(file), std::string::npos) << file;
  for (const char* status : {" 0 ", " 99 ", "255 ", "101 ", "162 "})
    EXPECT_NE(out.find(status), std::string::npos) << status;
  EXPECT_NE(out.find("moralfix(1)"), std::string::npos);
  // Short and plain: whole lines of printable ASCII that no console wraps.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  int lines = 0;
  for (std::size_t start = 0; start < out.size(); ++lines) {
    std::size_t end = out.find('\n', start);
    std::string line = out.substr(start, end - start);
    EXPECT_LE(line.size(), 79u) << line;
    for (char c : line) EXPECT_TRUE(c >= ' ' && c <= '~') << line;
    start = end + 1;
  }
  EXPECT_LE(lines, 25);
}

struct OwnOptionCase {
  const char* Name;
  std::string Arg;
  bool Version;
};

const OwnOptionCase kOwnOptionCases[] = {
    {"Help", "--help", false},
    {"SlashQuestionMark", "/?", false},
    {"Version", "--version", true},
};

void PrintTo(const OwnOptionCase& c, std::ostream* os) { *os << c.Name; }

class OwnOption : public testing::TestWithParam<OwnOptionCase> {};

TEST_P(OwnOption, PrintsItsTextAndEndsWithZeroInAnEmptyDirectoryLeavingItEmpty) {
  const OwnOptionCase& c = GetParam();
  TempDir dir;
  RunResult r = RunProgram(MoralfixPath, {c.Arg}, dir.Path);
  EXPECT_EQ(r.Status, 0);
  if (c.Version) EXPECT_EQ(r.Out, VersionLine);
  else ExpectUsage(r.Out);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(dir.Names(), "");
}

TEST_P(OwnOption, InAGameDirectoryChangesNoFileAndConvertsNothing) {
  const OwnOptionCase& c = GetParam();
  TempDir dir;
  LayOutGameThatNeedsEveryConversion(dir);
  dir.Write("DEBUG.LOG", "an earlier run\r\n");
  Snapshot before = Take(dir);
  RunResult r = RunProgram(MoralfixPath, {c.Arg}, dir.Path);
  EXPECT_EQ(r.Status, 0);
  if (c.Version) EXPECT_EQ(r.Out, VersionLine);
  else ExpectUsage(r.Out);
  EXPECT_EQ(r.Err, "");
  Snapshot after = Take(dir);
  EXPECT_EQ(Names(after), Names(before));
  EXPECT_TRUE(after == before);
}

// The line ends are the host's own: CR LF from the Windows program.
TEST_P(OwnOption, EndsItsLinesAsTheHostDoes) {
  const OwnOptionCase& c = GetParam();
  TempDir dir, outDir;
  RunOptions toFile;
  toFile.StdoutPath = (outDir / "out").string();
  RunResult piped = RunProgram(MoralfixPath, {c.Arg}, dir.Path);
  RunResult r = RunProgram(MoralfixPath, {c.Arg}, dir.Path, toFile);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(outDir.Read("out"), AsWritten(MoralfixPath, piped.Out));
  if (c.Version) {
    EXPECT_EQ(outDir.Read("out"), AsWritten(MoralfixPath, VersionLine));
  }
}

// A write that fails ends with its code and the line that says so, alone:
// no run-time error line, which belongs to a run, and no game directory,
// since none was entered; the directory stays as it was.
void ExpectAFailedWrite(const OwnOptionCase& c, const RunOptions& options, int status = 101) {
  TempDir dir;
  RunResult r = RunProgram(MoralfixPath, {c.Arg}, dir.Path, options);
  EXPECT_EQ(r.Status, status);
  const std::string line = std::string("moralfix: write the ") + (c.Version ? "version" : "help text") +
                           ": [^\n]+ \\(status " + std::to_string(status) + "\\)\n";
  EXPECT_TRUE(std::regex_match(r.Err, std::regex(line))) << r.Err;
  EXPECT_EQ(dir.Names(), "");
}

TEST_P(OwnOption, AFullOrBrokenStandardOutputEndsWith101) {
  RunOptions full;
  full.StdoutPath = "/dev/full";
  ExpectAFailedWrite(GetParam(), full);
  RunOptions broken;
  broken.StdoutBrokenPipe = true;
  ExpectAFailedWrite(GetParam(), broken);
}

// A closed standard output ends as it ends a run's first console write: with
// 101 (a Windows program sees an invalid handle, which is DOS's own 6).
TEST_P(OwnOption, AClosedStandardOutputEndsAsItEndsARun) {
  RunOptions closed;
  closed.StdoutClosed = true;
  TempDir game;
  LayOutGameDirectory(game, true);
  int runStatus = RunProgram(MoralfixPath, {}, game.Path, closed).Status;
  EXPECT_EQ(runStatus, WindowsPrograms() ? 6 : 101);
  ExpectAFailedWrite(GetParam(), closed, runStatus);
}

// A run waits for another run's lock on the game directory (flock, on
// Linux); help and version take none, so they answer at once. The Windows
// program's lock is a named object that this lock does not hold.
TEST_P(OwnOption, AnswersAtOnceWhileTheGameDirectoryIsLocked) {
  const OwnOptionCase& c = GetParam();
  TempDir dir;
  LayOutGameDirectory(dir, true);
  int fd = open(dir.Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  RunOptions options;
  options.SignalAfterMs = 10000;  // a run that waits is stopped, not waited for
  options.Signal = SIGKILL;
  RunResult r = RunProgram(MoralfixPath, {c.Arg}, dir.Path, options);
  close(fd);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "");
}

INSTANTIATE_TEST_SUITE_P(WholeCommandLines, OwnOption, testing::ValuesIn(kOwnOptionCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Help and version beside -C DIR, before it or after it, answer without
// entering DIR.
TEST(OwnOptionBesideTheDirectory, AnswersWithoutEnteringIt) {
  struct Case {
    std::vector<std::string> Args;
    bool Version;
  } cases[] = {{{"-C", ".", "--help"}, false},
               {{"--help", "-C", "."}, false},
               {{"/?", "-C", "no such dir"}, false},
               {{"--version", "-C", "no such dir"}, true},
               {{"-C", "no such dir", "-C", "another", "--version"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0] + " " + c.Args[1] + " " + c.Args[2]);
    TempDir dir;
    LayOutGameThatNeedsEveryConversion(dir);
    Snapshot before = Take(dir);
    RunResult r = RunProgram(MoralfixPath, c.Args, dir.Path);
    EXPECT_EQ(r.Status, 0);
    if (c.Version) EXPECT_EQ(r.Out, VersionLine);
    else ExpectUsage(r.Out);
    EXPECT_EQ(r.Err, "");
    EXPECT_TRUE(Take(dir) == before);
  }
}

// Anything else is the door's command line: a full run, as without it.
struct DoorCase {
  const char* Name;
  std::vector<std::string> Args;
};

const DoorCase kDoorCases[] = {
    {"HelpInUpperCase", {"--HELP"}},
    {"HelpWithAnotherArgument", {"--help", "x"}},
    {"HelpWithAnEmptyArgument", {"--help", ""}},
    {"HelpWithASpaceInside", {"--help x"}},
    {"SlashQuestionMarkWithAnotherArgument", {"/?", "x"}},
    {"VersionWithAnotherArgument", {"--version", "x"}},
    {"VersionInMixedCase", {"--Version"}},
    {"DashQuestionMark", {"-?"}},
    {"SingleDashHelp", {"-help"}},
    {"HelpAfterASwitch", {"/R", "--help"}},
    {"ASpaceBeforeHelp", {" --help"}},
    {"HelpAndVersion", {"--help", "--version"}},
    {"HelpAndASwitchAfterTheDirectory", {"-C", ".", "--help", "/R"}},
    {"TheDirectoryOptionAfterASwitch", {"/R", "-C", "."}},
    {"CheckInUpperCase", {"--CHECK"}},
    {"CheckWithOneDash", {"-check"}},
    {"CheckInsideAWord", {"x--check"}},
    {"DryRun", {"--dry-run"}},
};

void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.Name; }

class DoorCommandLine : public testing::TestWithParam<DoorCase> {};

TEST_P(DoorCommandLine, IsAFullRun) {
  const DoorCase& c = GetParam();
  TempDir dir;
  LayOutGameThatNeedsEveryConversion(dir);
  RunResult r = RunProgram(MoralfixPath, c.Args, dir.Path);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, ConversionLines + Banner + Dots(100));
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(dir.Read("ALLIES.DAT"), std::string(1400, '\0'));
  EXPECT_EQ(dir.Read("PLANETS.VT").size(), 25600u);
  EXPECT_EQ(dir.Read("USERS.VT").size(), 25600u);
}

INSTANTIATE_TEST_SUITE_P(NotTheWholeCommandLine, DoorCommandLine, testing::ValuesIn(kDoorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
