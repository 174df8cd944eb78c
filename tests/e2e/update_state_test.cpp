// UPDATE.VT and the star map through startup-state and moralfix.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"

namespace {

// A 200-byte map whose first coordinate tells it apart.
std::string MarkedMap(int mark) {
  std::string map = GameMapBytes();
  // The first byte comes back as MapX[0], so the mark can be read in decimal. Marks here are 65 to
  // 72 and 101 to 113, which fit a char of either sign.
  map[0] = static_cast<char>(mark);
  return map;
}

TEST(UpdateState, UpdateFileNamesTheMapAndGivesTheNumber) {
  struct Case {
    std::string Update;
    // Differs from MapName only in the lower-case row: the map has to be found as MAP-D.VT while
    // the name reported stays map-d.vt.
    std::string MapFile;  // laid out beside it
    std::string MapName;  // as startup-state writes it
    std::string UpdateNumber;
  } cases[] = {
      {"5\r\nMAP-C.VT\r\n42\r\n", "MAP-C.VT", "MAP-C.VT", "42"},
      {"1\r\nMAPFILE1.DAT\r\n9\r\n", "MAPFILE1", "MAPFILE1", "9"},  // cut to 8, the rest skipped
      {"12 and more text\r\nMAP-B.VT\r\n3\r\n", "MAP-B.VT", "MAP-B.VT", "3"},
      {"1\r\nmap-d.vt\r\n2\r\n", "MAP-D.VT", "map-d.vt", "2"},  // no case change
      {"1\r\n MAP-A.V\r\n2\r\n", " MAP-A.V", " MAP-A.V", "2"},  // no trimming
      {"1\r\nMAP-A.VT\r\n$1F\r\n", "MAP-A.VT", "MAP-A.VT", "31"},
      {"1\r\nMAP-A.VT\r\n$ffffffff\r\n", "MAP-A.VT", "MAP-A.VT", "-1"},
      {"1\r\nMAP-A.VT\r\n-$10\r\n", "MAP-A.VT", "MAP-A.VT", "-16"},
      {"-2147483648\r\nMAP-A.VT\r\n2147483647\r\n", "MAP-A.VT", "MAP-A.VT", "2147483647"},
      {"1\r\nMAP-A.VT\r\n \t 42 and more\r\n", "MAP-A.VT", "MAP-A.VT", "42"},
      {"1\r\nMAP-A.VT\r\n\r\n\r\n7\r\n", "MAP-A.VT", "MAP-A.VT", "7"},  // the next line that holds text
      {"1\r\nMAP-A.VT\r\n", "MAP-A.VT", "MAP-A.VT", "0"},               // no third line
      {"1\r\nMAP-A.VT\r\n\x1a"
       "42\r\n",
       "MAP-A.VT", "MAP-A.VT", "0"},  // the text ends at 26
  };
  int mark = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE("UPDATE.VT: \"" + c.Update + "\"");
    TempDir dir;
    LayOutGameDirectory(dir);
    // With the usual map gone and a new mark for each row, MapX[0] shows that this row's file was
    // read.
    std::filesystem::remove(dir / "MAP-A.VT");
    dir.Write("UPDATE.VT", c.Update);
    dir.Write(c.MapFile, MarkedMap(++mark));
    RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
    // A failure here leaves the whole test, so the rows after it do not run.
    ASSERT_EQ(run.Status, 0) << run.Err;
    StartupState state = ParseStartupState(run.Out);
    EXPECT_EQ(state["MapName"], c.MapName);
    EXPECT_EQ(state["UpdateNumber"], c.UpdateNumber);
    EXPECT_EQ(state["MapX[0]"], std::to_string(mark));
    EXPECT_EQ(dir.Read("UPDATE.VT"), c.Update);
  }
}

// A sign or a $ without digits is no number, and 2147483648 is one more than a signed 32-bit
// integer holds. No map is removed here, so a missing map cannot be what ends the run.
TEST(UpdateState, NoNumberWhereOneBelongsEndsTheRunWith106) {
  for (std::string update : {
           "\r\nMAP-A.VT\r\n42\r\n",  // the map name is read as the first number
           "x\r\nMAP-A.VT\r\n1\r\n",
           "1\r\nMAP-A.VT\r\nabc\r\n",
           "1\r\nMAP-A.VT\r\n2147483648\r\n",
           "1\r\nMAP-A.VT\r\n-\r\n",
           "1\r\nMAP-A.VT\r\n$\r\n",
       }) {
    SCOPED_TRACE("UPDATE.VT: \"" + update + "\"");
    TempDir dir;
    LayOutGameDirectory(dir);
    dir.Write("UPDATE.VT", update);
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(run.Status, 106);
    EXPECT_EQ(run.Out, "");  // before the banner
    EXPECT_TRUE(IsErrorLine(run.Err, 106)) << run.Err;
    EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
  }
}

// With no map name the map is one of MAP-A.VT to MAP-H.VT, drawn at random.
TEST(UpdateState, WithoutAMapNameOneIsDrawn) {
  // The three ways to have no name differ in the number: 1 without the file, 0 from an empty one,
  // and 7 where only the name's line is blank. That blank line counts as an empty name and is not
  // skipped, as blank lines before a number are.
  struct Case {
    std::optional<std::string> Update;
    std::string UpdateNumber;
  } cases[] = {
      {std::nullopt, "1"},
      {"", "0"},
      {"1\r\n\r\n7\r\n", "7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Update ? "UPDATE.VT: \"" + *c.Update + "\"" : "no UPDATE.VT");
    TempDir dir;
    LayOutGameDirectory(dir);
    std::filesystem::remove(dir / "UPDATE.VT");
    if (c.Update) dir.Write("UPDATE.VT", *c.Update);
    // Each map carries its own letter as its mark, so whichever is drawn, the name and the
    // coordinates can be checked against each other: MAP-C.VT must give 67.
    for (char letter = 'A'; letter <= 'H'; ++letter) dir.Write(std::string("MAP-") + letter + ".VT", MarkedMap(letter));
    RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
    ASSERT_EQ(run.Status, 0) << run.Err;
    StartupState state = ParseStartupState(run.Out);
    EXPECT_EQ(state["UpdateNumber"], c.UpdateNumber);
    std::string name = state["MapName"];
    // Must come before name[4], which would lie outside a shorter name.
    ASSERT_EQ(name.size(), 8u) << name;
    char letter = name[4];
    EXPECT_EQ(name, std::string("MAP-") + letter + ".VT");
    EXPECT_TRUE(letter >= 'A' && letter <= 'H') << name;
    EXPECT_EQ(state["MapX[0]"], std::to_string(letter));
    EXPECT_EQ(dir.Exists("UPDATE.VT"), c.Update.has_value());
  }
}

TEST(UpdateState, MissingMapEndsTheRunWith2BeforeTheBanner) {
  struct Case {
    std::optional<std::string> Update;
  } cases[] = {{std::nullopt}, {"1\r\nMAP-C.VT\r\n2\r\n"}};
  for (const auto& c : cases) {
    TempDir dir;
    LayOutGameDirectory(dir);
    std::filesystem::remove(dir / "UPDATE.VT");
    std::filesystem::remove(dir / "MAP-A.VT");
    if (c.Update) dir.Write("UPDATE.VT", *c.Update);
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(IsErrorLine(run.Err, 2)) << run.Err;
    EXPECT_EQ(dir.Read("PLANETS.VT"), PlanetFileBytes(100));
  }
}

// Every byte of the map is a coordinate, 10, 13 and 26 too; past its end each
// coordinate is 26.
TEST(UpdateState, MapBytesBecomeTheCoordinates) {
  std::string controls = Bytes({3, 7, 13, 10, 26, 200, 0, 255, 13, 26, 10, 13});
  std::string full = controls + GameMapBytes().substr(controls.size());
  // The sizes are 200, 218, 150, 151 and 0 bytes. At 150 planet 75 has neither coordinate; at 151
  // it has its X from byte 150, and its Y is 26.
  std::vector<std::string> maps = {
      full, full + "beyond the planets", full.substr(0, 150), full.substr(0, 151), "",
  };
  for (const auto& map : maps) {
    SCOPED_TRACE("a map of " + std::to_string(map.size()) + " bytes");
    TempDir dir;
    LayOutGameDirectory(dir);
    dir.Write("MAP-A.VT", map);
    RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
    ASSERT_EQ(run.Status, 0) << run.Err;
    StartupState state = ParseStartupState(run.Out);
    auto coordinate = [&](std::size_t k) {
      // Without the cast, byte 255 would become -1 where char is signed.
      return std::to_string(k < map.size() ? static_cast<unsigned char>(map[k]) : 26);
    };
    // X and Y alternate in the file: planet 5 takes bytes 10 and 11, here 10 and 13.
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(state["MapX[" + std::to_string(i) + "]"], coordinate(2 * i)) << i;
      EXPECT_EQ(state["MapY[" + std::to_string(i) + "]"], coordinate(2 * i + 1)) << i;
    }
    // Holds for the 218-byte map too: the bytes after the hundredth pair make no further planet.
    EXPECT_EQ(state.Values.count("MapX[100]"), 0u);
    EXPECT_EQ(dir.Read("MAP-A.VT"), map);
  }
}

}  // namespace
