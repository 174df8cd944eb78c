// The morale run through the built moralfix, in fresh game directories.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

// Runs the program on planet files of different shapes and compares exit status, console output
// and the bytes left on disk. A test lays the game files in a TempDir, adds or leaves out
// PLANETS.VT, calls RunProgram, then reads the file back. The expected bytes come from
// FixedPlanetFileBytes applied to the bytes laid before the run, so a change outside the fixed
// records fails too. The table-driven cases cover where a run stops; the single tests cover huge,
// missing and lower-case files, a second run and a failing standard output.
struct MoraleCase {
  const char* Name;
  int Records;     // whole records in PLANETS.VT; -1 for none
  int ExtraBytes;  // a partial record after them
  bool ReadOnly;
  int Status;
  // One more than FixedRecords when the run stops early, as the dot of the failing record is
  // already out.
  int Dots;
  int FixedRecords;  // records expected with morale 100 afterwards
};

class MoraleRun : public ::testing::TestWithParam<MoraleCase> {};

TEST_P(MoraleRun, FixesTheRecordsBeforeItStops) {
  const MoraleCase& c = GetParam();
  TempDir dir;
  WriteGameFiles(dir);
  // The 0x55 filler makes a write into the partial record show up in the final comparison.
  std::string before = PlanetFileBytes(c.Records) + std::string(static_cast<std::size_t>(c.ExtraBytes), '\x55');
  dir.Write("PLANETS.VT", before);
  // Must follow the write above, which needs the file writable.
  if (c.ReadOnly) dir.MakeReadOnly("PLANETS.VT");

  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);

  EXPECT_EQ(r.Status, c.Status);
  EXPECT_EQ(r.Out, Banner + Dots(c.Dots));
  if (c.Status == 0) EXPECT_EQ(r.Err, "");
  else EXPECT_TRUE(IsErrorLine(r.Err, c.Status)) << r.Err;
  EXPECT_EQ(dir.Read("PLANETS.VT"), FixedPlanetFileBytes(before, c.FixedRecords));
}

// ShortFile has 42 whole records and 100 bytes more: 42 are fixed, the 43rd prints its dot and
// fails, so 43 dots and status 100. EmptyFile fails the same way at its first record. With 103
// records the last three stay as they were.
INSTANTIATE_TEST_SUITE_P(PlanetFiles, MoraleRun,
                         ::testing::Values(MoraleCase{"FullFile", 100, 0, false, 0, 100, 100},
                                           MoraleCase{"MoreThan100Records", 103, 0, false, 0, 100, 100},
                                           MoraleCase{"ShortFile", 42, 100, false, 100, 43, 42},
                                           MoraleCase{"EmptyFile", 0, 0, false, 100, 1, 0},
                                           MoraleCase{"ReadOnlyFile", 100, 0, true, 5, 1, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A planet file of 1 GiB and one past 4 GiB, sparse after their 100 planets:
// the planets are fixed at the file's start, nothing after them changes, and
// the file keeps its size.
TEST(MoraleRunLargeFile, FixesThePlanetsOfAFileOfGigabytes) {
  constexpr int64_t GiB = int64_t{1} << 30;
  const std::string tail = "last bytes of the file";
  // The second size cut to 32 bits would be 256, which would pass for a tiny file.
  for (int64_t size : {1 * GiB, 4 * GiB + 256}) {
    SCOPED_TRACE(size);
    TempDir dir;
    WriteGameFiles(dir);
    if (!dir.WriteSparse("PLANETS.VT", PlanetFileBytes(100), size, tail))
      GTEST_SKIP() << "the temporary directory keeps no sparse files";
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, Banner + Dots(100));
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(dir.Size("PLANETS.VT"), size);
    // The 16 zeros are the start of the sparse gap, so a write running past record 100 is caught.
    EXPECT_TRUE(dir.ReadPart("PLANETS.VT", 0, 100 * RecordBytes + 16) ==
                FixedPlanetFileBytes(PlanetFileBytes(100), 100) + std::string(16, '\0'))
        << "the 100 planets are not fixed, or the bytes after them changed";
    EXPECT_EQ(dir.ReadPart("PLANETS.VT", size - static_cast<int64_t>(tail.size())), tail);
  }
}

// The line says why a PLANETS.VT that is there is none the run can use.
TEST(MoraleRunWithoutPlanets, MissingFileOrADirectoryIsNotFoundAndNothingIsCreated) {
  for (bool directory : {false, true}) {
    TempDir dir;
    WriteGameFiles(dir);
    if (directory) dir.MakeDirectory("PLANETS.VT");
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 99);
    EXPECT_EQ(r.Out, Banner + "Unable to find PLANETS.VT\n");
    EXPECT_EQ(r.Err, "moralfix: " + DirectoryAsSeen(MoralfixPath, dir.Path) +
                         (directory ? ": no PLANETS.VT: it is a directory" : ": no PLANETS.VT") + " (status 99)\n");
    // Without the directory both this and the next check expect false, so a run that creates the
    // file fails.
    EXPECT_EQ(std::filesystem::is_directory(dir / "PLANETS.VT"), directory);
    EXPECT_EQ(dir.Exists("PLANETS.VT"), directory);
    EXPECT_FALSE(dir.Exists("PLANETS.TMP"));
  }
}

TEST(MoraleRunTwice, TheSecondRunLeavesTheFileAsTheFirstLeftIt) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  // An assertion, as comparing two runs means nothing if the first one failed.
  ASSERT_EQ(RunProgram(MoralfixPath, {}, dir.Path).Status, 0);
  std::string once = dir.Read("PLANETS.VT");
  RunResult second = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(second.Status, 0);
  EXPECT_EQ(dir.Read("PLANETS.VT"), once);
  // Two equal results could both be unfixed, so the first is also checked against the expected
  // bytes.
  EXPECT_EQ(once, FixedPlanetFileBytes(PlanetFileBytes(100), 100));
}

TEST(MoraleRunNames, ALowerCasePlanetFileIsFixedUnderItsOwnName) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("planets.vt", PlanetFileBytes(100));
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Out, Banner + Dots(100));
  EXPECT_EQ(dir.Read("planets.vt"), FixedPlanetFileBytes(PlanetFileBytes(100), 100));
  EXPECT_FALSE(dir.Exists("PLANETS.VT"));
}

TEST(MoraleRunConsole, AFullStandardOutputIsAFailedWriteAndNoPlanetIsTouched) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  RunOptions full;
  // Writes to /dev/full fail with no space left, though opening it succeeds.
  full.StdoutPath = "/dev/full";
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path, full);
  EXPECT_EQ(r.Status, 101);
  EXPECT_TRUE(IsErrorLine(r.Err, 101)) << r.Err;
  EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
}

TEST(MoraleRunConsole, AClosedPipeIsAFailedWriteNotAKill) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  RunOptions broken;
  // Writing to a pipe without a reader raises SIGPIPE, which kills a process by default; status
  // 101 shows the program got a write error instead.
  broken.StdoutBrokenPipe = true;
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path, broken);
  EXPECT_EQ(r.Status, 101);
  EXPECT_TRUE(IsErrorLine(r.Err, 101)) << r.Err;
  EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
}

}  // namespace
