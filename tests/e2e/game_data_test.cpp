// The game data start-up through startup-state and moralfix: the alliance
// file, the user file conversion, and the order of the steps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/game_fixture.h"

namespace {

const char UserMessage[] = "New User File Format: Converting";
const char PlanetMessage[] = "New Planet File Format: Converting";

bool OwnerMayWrite(const TempDir& dir, std::string_view name) {
  struct stat st;
  return stat((dir / name).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

TEST(AllianceFile, IsCreatedWhenMissingAndLoaded) {
  TempDir dir;
  LayOutGameDirectory(dir, false);
  RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
  ASSERT_EQ(run.Status, 0) << run.Err;
  StartupState state = ParseStartupState(run.Out);
  EXPECT_TRUE(state.Messages.empty());
  EXPECT_EQ(dir.Read("ALLIES.DAT"), std::string(1400, '\0'));
  EXPECT_EQ(state["AllianceTable"], std::string(2800, '0'));
  EXPECT_EQ(state["MsgStackFileName"], "MSGSTACK.VT");
  EXPECT_FALSE(dir.Exists("MSGSTACK.VT"));  // only named, never opened
}

TEST(AllianceFile, AnExistingOneIsLoadedAndLeftAlone) {
  struct Case {
    std::string Name;
    std::string Bytes;
    bool ReadOnly;
  } cases[] = {
      {"ALLIES.DAT", GameAllianceBytes(), false},
      {"ALLIES.DAT", GameAllianceBytes(), true},
      {"ALLIES.DAT", GameAllianceBytes() + std::string(100, '\xee'), false},
      {"allies.dat", GameAllianceBytes(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name + " of " + std::to_string(c.Bytes.size()) + " bytes" + (c.ReadOnly ? ", read-only" : ""));
    TempDir dir;
    LayOutGameDirectory(dir, false);
    dir.Write(c.Name, c.Bytes);
    if (c.ReadOnly) dir.MakeReadOnly(c.Name);
    RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::string table = ParseStartupState(run.Out)["AllianceTable"];
    EXPECT_EQ(table, GameHex(c.Bytes.substr(0, 1400)));
    // Row 2, column 1 is byte 28; row 0, column 14 is byte 13.
    EXPECT_EQ(table.substr(2 * 28, 2), "1c");
    EXPECT_EQ(table.substr(2 * 13, 2), "0d");
    EXPECT_EQ(dir.Read(c.Name), c.Bytes);
    EXPECT_EQ(OwnerMayWrite(dir, c.Name), !c.ReadOnly);
    if (c.Name != "ALLIES.DAT") {
      EXPECT_FALSE(dir.Exists("ALLIES.DAT"));
    }
  }
}

// A short alliance file ends the run before VANTORRA.CFG is looked for: 100,
// not the 99 of the missing configuration.
TEST(AllianceFile, AShortOneEndsTheRunWith100BeforeTheConfiguration) {
  for (std::size_t size : {0u, 1u, 1399u}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    TempDir dir;
    LayOutGameDirectory(dir);
    std::filesystem::remove(dir / "VANTORRA.CFG");
    dir.Write("ALLIES.DAT", GameAllianceBytes().substr(0, size));
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(run.Status, 100);
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(IsErrorLine(run.Err, 100)) << run.Err;
    EXPECT_EQ(dir.Read("ALLIES.DAT"), GameAllianceBytes().substr(0, size));
  }
}

TEST(AllianceFile, ADirectoryInItsPlaceIsRefused) {
  TempDir dir;
  LayOutGameDirectory(dir);
  dir.MakeDirectory("ALLIES.DAT");
  RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_EQ(run.Status, 5);
  EXPECT_EQ(run.Out, "");
  EXPECT_TRUE(IsErrorLine(run.Err, 5)) << run.Err;
}

// An old user record: the two texts as they lie in the file (length byte and
// 25 or 36 bytes), and the one-byte value.
std::string LegacyUser(uint8_t firstLength, const std::string& firstField, uint8_t secondLength,
                       const std::string& secondField, uint8_t value) {
  std::string r;
  r += static_cast<char>(firstLength);
  r += firstField;
  r.resize(26, '\0');
  r += static_cast<char>(secondLength);
  r += secondField;
  r.resize(63, '\0');
  r += static_cast<char>(value);
  return r;
}

// A new user record with its two texts and value, everything else zero.
std::string User(const std::string& first, const std::string& second, uint8_t value) {
  std::string r;
  r += static_cast<char>(first.size());
  r += first;
  r.resize(37, '\0');
  r += static_cast<char>(second.size());
  r += second;
  r.resize(74, '\0');
  r += static_cast<char>(value);
  r.resize(256, '\0');
  return r;
}

struct UserFiles {
  std::string Old, New;
};

// 100 old records and the records they become.
UserFiles OldAndNewUsers() {
  const std::string name25 = "Abcdefghijklmnopqrstuvwxy";
  const std::string name36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  UserFiles f;
  // Bytes after the length are no part of a text and are not carried over.
  f.Old += LegacyUser(5, "AliceXXXXXXXXXXXXXXXXXXXX", 8, "StarfallYYYYYYYYY", 7);
  f.New += User("Alice", "Starfall", 7);
  // Both texts at their full old capacity.
  f.Old += LegacyUser(25, name25, 36, name36, 255);
  f.New += User(name25, name36, 255);
  // Old lengths above the old capacity take the bytes that follow the
  // field: the first text runs into the second's length byte and text.
  f.Old += LegacyUser(30, name25, 40, name36, 1);
  f.New += User(name25 + std::string(1, char(40)) + "0123", name36, 1);
  // Lengths above 36 are cut to 36.
  f.Old += LegacyUser(255, name25, 200, name36, 0);
  f.New += User(name25 + std::string(1, char(200)) + "0123456789", name36, 0);
  f.Old += LegacyUser(0, name25, 0, name36, 9);
  f.New += User("", "", 9);
  for (int i = 5; i < 100; ++i) {
    std::string first = "user" + std::to_string(i);
    std::string second = "empire of user " + std::to_string(i);
    f.Old += LegacyUser(static_cast<uint8_t>(first.size()), first, static_cast<uint8_t>(second.size()), second,
                        static_cast<uint8_t>(i));
    f.New += User(first, second, static_cast<uint8_t>(i));
  }
  return f;
}

TEST(UserFile, AnOldOneIsConvertedToTheCurrentFormat) {
  UserFiles users = OldAndNewUsers();
  ASSERT_EQ(users.Old.size(), 6400u);
  ASSERT_EQ(users.New.size(), 25600u);
  for (std::string name : {"USERS.VT", "users.vt"}) {
    for (bool staleTemporary : {false, true}) {
      SCOPED_TRACE(name + (staleTemporary ? " beside a stale USERS.TMP" : ""));
      TempDir dir;
      LayOutGameDirectory(dir, true);
      dir.Write(name, users.Old);
      if (staleTemporary) dir.Write("USERS.TMP", std::string(30000, 'j'));
      RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
      ASSERT_EQ(run.Status, 0) << run.Err;
      EXPECT_EQ(ParseStartupState(run.Out).Messages, std::vector<std::string>{UserMessage});
      EXPECT_EQ(dir.Read(name), users.New);
      // The file keeps its spelling; the temporary is gone.
      EXPECT_EQ(dir.Exists("USERS.VT"), name == "USERS.VT");
      EXPECT_FALSE(dir.Exists("USERS.TMP"));
    }
  }
}

TEST(UserFile, OtherSizesAreLeftAlone) {
  for (std::optional<std::size_t> size :
       {std::optional<std::size_t>{}, std::optional<std::size_t>{0}, std::optional<std::size_t>{6399},
        std::optional<std::size_t>{6401}, std::optional<std::size_t>{25600}}) {
    SCOPED_TRACE(size ? std::to_string(*size) + " bytes" : "no USERS.VT");
    TempDir dir;
    LayOutGameDirectory(dir, true);
    std::string bytes = size ? std::string(*size, 'u') : "";
    if (size) dir.Write("USERS.VT", bytes);
    RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(ParseStartupState(run.Out).Messages.empty());
    EXPECT_EQ(dir.Exists("USERS.VT"), size.has_value());
    EXPECT_EQ(dir.Read("USERS.VT"), bytes);
    EXPECT_FALSE(dir.Exists("USERS.TMP"));
  }
}

// A conversion that cannot finish leaves the old file as it was.
TEST(UserFile, AFailedConversionKeepsTheOldFile) {
  UserFiles users = OldAndNewUsers();
  struct Case {
    std::string Name;
    bool ReadOnlyUsers;
    bool TemporaryIsDirectory;
  } cases[] = {
      {"a read-only USERS.VT", true, false},
      {"a directory USERS.TMP", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    LayOutGameDirectory(dir, true);
    dir.Write("USERS.VT", users.Old);
    if (c.ReadOnlyUsers) dir.MakeReadOnly("USERS.VT");
    if (c.TemporaryIsDirectory) dir.MakeDirectory("USERS.TMP");
    RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(run.Status, 5);
    EXPECT_EQ(run.Out, std::string(UserMessage) + "\n");
    EXPECT_TRUE(IsErrorLine(run.Err, 5)) << run.Err;
    EXPECT_EQ(dir.Read("USERS.VT"), users.Old);
    EXPECT_EQ(dir.Exists("USERS.TMP"), c.TemporaryIsDirectory);
  }
}

TEST(GameDataStartUp, ConvertsTheUserFileBeforeThePlanetFile) {
  TempDir dir;
  LayOutGameDirectory(dir, false);
  dir.Write("USERS.VT", OldAndNewUsers().Old);
  dir.Write("PLANETS.VT", std::string(1000, '\x05'));
  RunResult run = RunProgram(StartupStatePath, {}, dir.Path);
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ParseStartupState(run.Out).Messages, (std::vector<std::string>{UserMessage, PlanetMessage}));
  EXPECT_EQ(dir.Read("USERS.VT"), OldAndNewUsers().New);
  EXPECT_EQ(dir.Read("PLANETS.VT").size(), 25600u);
  EXPECT_EQ(dir.Read("ALLIES.DAT"), std::string(1400, '\0'));
}

// The first run converts and creates; the second finds nothing to do and
// leaves every file as the first run left it, but for the planets' morale.
TEST(GameDataStartUp, ASecondRunConvertsNothing) {
  TempDir dir;
  LayOutGameDirectory(dir, false);
  dir.Write("USERS.VT", OldAndNewUsers().Old);
  dir.Write("PLANETS.VT", std::string(1000, '\x05'));

  RunResult first = RunProgram(MoralfixPath, {}, dir.Path);
  ASSERT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(first.Out, std::string(UserMessage) + "\n" + PlanetMessage + "\n" + Banner + Dots(100));
  std::string users = dir.Read("USERS.VT"), planets = dir.Read("PLANETS.VT"), allies = dir.Read("ALLIES.DAT");
  EXPECT_EQ(users, OldAndNewUsers().New);

  RunResult second = RunProgram(MoralfixPath, {}, dir.Path);
  ASSERT_EQ(second.Status, 0) << second.Err;
  EXPECT_EQ(second.Out, Banner + Dots(100));
  EXPECT_EQ(dir.Read("USERS.VT"), users);
  EXPECT_EQ(dir.Read("PLANETS.VT"), planets);
  EXPECT_EQ(dir.Read("ALLIES.DAT"), allies);
}

}  // namespace
