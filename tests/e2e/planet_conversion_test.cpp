// An old planet file of 10-byte records converted at start-up, then fixed.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include "e2e/fixture.h"
#include "support/legacy_records.h"
#include "support/run_program.h"

namespace {

std::string LegacyPlanetFile() {
  return LegacyPlanetFileBytes([](int i, int b) { return (i * 10 + b) * 11 + 5; });
}

// The converted file, fixed by the run that follows the conversion.
std::string ConvertedAndFixed(const std::string& legacy) { return ConvertedPlanetFileBytes(legacy, true); }

const std::string ConversionLine = "New Planet File Format: Converting\n";

TEST(PlanetConversion, AThousandByteFileBecomesTheCurrentFormatAndAStaleTempIsReplaced) {
  for (bool staleTemp : {false, true}) {
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", LegacyPlanetFile());
    if (staleTemp) dir.Write("PLANETS.TMP", std::string(30000, 'x'));
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, ConversionLine + Banner + Dots(100));
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(dir.Read("PLANETS.VT"), ConvertedAndFixed(LegacyPlanetFile()));
    EXPECT_FALSE(dir.Exists("PLANETS.TMP"));
  }
}

TEST(PlanetConversion, ALowerCaseFileKeepsItsName) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("planets.vt", LegacyPlanetFile());
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(dir.Read("planets.vt"), ConvertedAndFixed(LegacyPlanetFile()));
  EXPECT_FALSE(dir.Exists("PLANETS.VT"));
  EXPECT_FALSE(dir.Exists("PLANETS.TMP"));
}

TEST(PlanetConversion, AReadOnlyOldFileIsRefusedAndKept) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", LegacyPlanetFile());
  dir.MakeReadOnly("PLANETS.VT");
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(r.Status, 5);
  EXPECT_TRUE(IsErrorLine(r.Err, 5)) << r.Err;
  EXPECT_EQ(dir.Read("PLANETS.VT"), LegacyPlanetFile());
}

// A disk with room for the game's files but not for the converted one.
TEST(PlanetConversion, AFullDiskEndsWith101AndLeavesTheOldFile) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  TempDir dir;
  std::filesystem::path disk = dir / "disk";
  std::filesystem::create_directory(disk);
  // Five pages: the configuration, the update state, the map, the alliance
  // file and the old planet file take one page each; one is left over.
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=24k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  struct Unmount {
    std::filesystem::path Path;
    ~Unmount() { umount2(Path.c_str(), MNT_DETACH); }
  } unmount{disk};

  TempDir scratch;
  WriteGameFiles(scratch);
  for (const char* name : {"VANTORRA.CFG", "UPDATE.VT", "MAP-A.VT", "ALLIES.DAT"})
    std::filesystem::copy_file(scratch / name, disk / name);
  {
    std::ofstream out(disk / "PLANETS.VT", std::ios::binary);
    std::string legacy = LegacyPlanetFile();
    out.write(legacy.data(), static_cast<std::streamsize>(legacy.size()));
  }

  RunResult r = RunProgram(MoralfixPath, {}, disk);
  EXPECT_EQ(r.Status, 101);
  EXPECT_EQ(r.Out, ConversionLine);
  EXPECT_TRUE(IsErrorLine(r.Err, 101)) << r.Err;
  std::ifstream in(disk / "PLANETS.VT", std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, LegacyPlanetFile());
}

}  // namespace
