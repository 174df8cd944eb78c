/*
 * Runs the planet file's reads, writes and conversion on real files in a temporary folder that
 * each test makes its current directory. Records of 256 bytes pass through the one global
 * PlanetBuffer, so a test fills it before a write and compares the whole file afterwards. Failed
 * reads end the program, so those tests expect an exit code from a child process.
 */
#include "gamedata/planet_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "support/temp_dir.h"

namespace {

// 7 * 256 is a multiple of 256, so byte k of record r is 7k + r modulo 256: record 1 begins 1, 8,
// 15. Neighbouring records differ in every byte, so a wrong offset shows.
std::string Records(int n) {
  std::string s(static_cast<std::size_t>(n) * 256, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 + i / 256);
  return s;
}

class PlanetFileTest : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
};

TEST_F(PlanetFileTest, IndicesOutsideTheSlotsTouchNothingEvenWithoutAFile) {
  std::memset(&PlanetBuffer, 0x5A, sizeof PlanetBuffer);
  // 100 is the first index past slots 0 to 99; 255 and -1 share the low byte 0xFF.
  for (int16_t index : {int16_t{100}, int16_t{255}, int16_t{-1}}) {
    ReadPlanet(index);
    WritePlanet(index);
  }
  EXPECT_FALSE(Dir.Exists("PLANETS.VT"));
  for (uint8_t b : PlanetBuffer.Further) ASSERT_EQ(b, 0x5A);
}

TEST_F(PlanetFileTest, ReadingAndWritingBackUnchangedLeavesTheFileAlone) {
  Dir.Write("PLANETS.VT", Records(100));
  ReadPlanet(0);
  WritePlanet(0);
  EXPECT_EQ(Dir.Read("PLANETS.VT"), Records(100));
}

TEST_F(PlanetFileTest, WritingRecordFiveChangesItsBytesOnly) {
  Dir.Write("PLANETS.VT", Records(100));
  std::memset(&PlanetBuffer, 0xEE, sizeof PlanetBuffer);
  WritePlanet(5);
  std::string expected = Records(100);
  std::memset(expected.data() + 1280, 0xEE, 256);
  EXPECT_EQ(Dir.Read("PLANETS.VT"), expected);
}

TEST_F(PlanetFileTest, ReadingPastTheLastWholeRecordEndsWith100) {
  // Record 3 would start at byte 768, where only 3 of its 256 bytes exist.
  Dir.Write("PLANETS.VT", Records(3) + "abc");
  EXPECT_EXIT(ReadPlanet(3), ::testing::ExitedWithCode(100), "Runtime error 100 at ");
}

TEST_F(PlanetFileTest, AReadOnlyFileIsRefusedForReadingToo) {
  Dir.Write("PLANETS.VT", Records(100));
  Dir.MakeReadOnly("PLANETS.VT");
  EXPECT_EXIT(ReadPlanet(0), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
}

TEST_F(PlanetFileTest, ConversionCarriesTheTenBytesOverInOrderAndZeroesTheRest) {
  std::string legacy(1000, '\0');
  for (int i = 0; i < 1000; ++i) legacy[i] = static_cast<char>(255 - i % 256);
  Dir.Write("PLANETS.VT", legacy);
  Dir.Write("PLANETS.TMP", "stale");
  // Left by a run killed an hour ago: no run is writing it.
  std::filesystem::last_write_time(Dir / "PLANETS.TMP",
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  ::testing::internal::CaptureStdout();
  ConvertPlanetFile();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "New Planet File Format: Converting\n");
  std::string converted = Dir.Read("PLANETS.VT");
  ASSERT_EQ(converted.size(), 25600u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(converted.substr(i * 256, 10), legacy.substr(i * 10, 10)) << "record " << i;
    EXPECT_EQ(converted.substr(i * 256 + 10, 246), std::string(246, '\0')) << "record " << i;
  }
  EXPECT_FALSE(Dir.Exists("PLANETS.TMP"));
}

}  // namespace
