// The new files of a replacement (ALLIES.TMP, USERS.TMP, PLANETS.TMP) are
// found as the game's files are, in any case, whatever stands under them:
// a stale file, a folder, a FIFO, a link. The look says what the run then
// meets: the same status and the same line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

enum class Kind { Folder, Fifo, Link, DanglingLink, ReadOnly, Writable };

struct KindCase {
  Kind What;
  const char* Name;
  bool OnWindows;
};
const KindCase Kinds[] = {
    {Kind::Folder, "a folder", true},
    {Kind::Fifo, "a FIFO", false},
    {Kind::Link, "a link", false},
    {Kind::DanglingLink, "a dangling link", false},
    {Kind::ReadOnly, "a read-only file", true},
    {Kind::Writable, "a writable file", true},
};

struct TempCase {
  const char* Temp;  // as the program names it
  const char* Old;
  const char* Message;
};
const TempCase Temps[] = {
    {"ALLIES.TMP", "ALLIES.DAT", ""},
    {"USERS.TMP", "USERS.VT", "New User File Format: Converting\n"},
    {"PLANETS.TMP", "PLANETS.VT", "New Planet File Format: Converting\n"},
};

std::string Lower(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name;
}

// What stands under one spelling, made an hour ago as a killed run's would
// be.
void Plant(const TempDir& dir, const fs::path& outside, const std::string& name, Kind kind) {
  fs::path path = dir / name;
  switch (kind) {
    case Kind::Folder:
      dir.MakeDirectory(name);
      dir.Write(name + "/inside", "x");
      return;
    case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); return;
    case Kind::Link: fs::create_symlink(outside / "kept", path); return;
    case Kind::DanglingLink: fs::create_symlink(outside / "missing", path); return;
    case Kind::ReadOnly:
    case Kind::Writable:
      dir.Write(name, "stale");
      fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
      if (kind == Kind::ReadOnly) dir.MakeReadOnly(name);
      return;
  }
}

// The directory's entries, and the bytes of its files and of those in its
// folders, as text.
std::string Snapshot(const TempDir& dir) {
  std::string text;
  for (const auto& entry : fs::recursive_directory_iterator(dir.Path)) {
    std::string name = fs::relative(entry.path(), dir.Path).string();
    text += name + "\n";
    if (entry.is_regular_file() && !entry.is_symlink()) text += dir.Read(name);
  }
  return text;
}

// Every spelling of a temporary name that stands in the directory.
std::vector<std::string> SpellingsOf(const TempDir& dir, const std::string& temp) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir.Path)) {
    std::string name = entry.path().filename().string();
    if (Lower(name) == Lower(temp)) found.push_back(name);
  }
  return found;
}

// For each temporary name, each kind, in the program's spelling, in lower
// case, and in both at once: the look's status and line are the run's, a
// run that goes on removes every spelling (never what a link leads to), and
// one that does not leaves the game's files as they were. A folder ends the
// run with 5, and stays; a read-only USERS.TMP or PLANETS.TMP beside
// its old file ends it with 5, as DOS's create over it would; ALLIES.TMP is
// the program's own name, and goes whatever it is.
TEST(TemporaryNames, InAnyCaseAndOfAnyKindTheLookSaysWhatTheRunMeets) {
  int rows = 0;
  for (const TempCase& t : Temps) {
    for (const KindCase& k : Kinds) {
      if (WindowsPrograms() && !k.OnWindows) continue;
      std::vector<std::vector<std::string>> spellings = {{t.Temp}, {Lower(t.Temp)}};
      // Two spellings are two entries only where names have case.
      if (!WindowsPrograms()) spellings.push_back({t.Temp, Lower(t.Temp)});
      for (const std::vector<std::string>& names : spellings) {
        std::string where = std::string(t.Temp) + " as " + k.Name + " in";
        for (const std::string& n : names) where += " " + n;
        SCOPED_TRACE(where);
        ++rows;
        TempDir dir, outside;
        outside.Write("kept", "not the game's");
        WriteGameFiles(dir);
        dir.Write("PLANETS.VT", PlanetFileBytes(100));
        if (std::string(t.Old) == "ALLIES.DAT") fs::remove(dir / "ALLIES.DAT");
        if (std::string(t.Old) == "USERS.VT") dir.Write("USERS.VT", LegacyUsers());
        if (std::string(t.Old) == "PLANETS.VT") dir.Write("PLANETS.VT", LegacyPlanets());
        for (const std::string& n : names) Plant(dir, outside.Path, n, k.What);
        std::string oldBytes = dir.Exists(t.Old) ? dir.Read(t.Old) : "";

        const std::string before = Snapshot(dir);
        RunResult look = RunProgram(MoralfixPath, {"--check"}, dir.Path);
        EXPECT_EQ(Snapshot(dir), before) << "the look changed the game directory";
        RunResult run = RunProgram(MoralfixPath, {}, dir.Path);
        bool refused = k.What == Kind::Folder || (k.What == Kind::ReadOnly && std::string(t.Temp) != "ALLIES.TMP");
        EXPECT_EQ(run.Status, refused ? 5 : 0) << run.Err;
        EXPECT_EQ(look.Status, refused ? 5 : 1) << look.Out << look.Err;
        EXPECT_EQ(WhatFailed(look.Err, look.Status), WhatFailed(run.Err, run.Status)) << look.Err << run.Err;
        EXPECT_EQ(outside.Read("kept"), "not the game's");
        if (refused) {
          // Windows names it as the program does; Linux, where both may be
          // there, as the directory holds it.
          std::string named = WindowsPrograms() ? std::string(t.Temp) : names.front();
          std::string line = "create " + std::string(t.Temp) + " to replace " + t.Old + ": a " + named +
                             " is there and is " + (k.What == Kind::Folder ? "a directory" : "read-only");
          EXPECT_EQ(WhatFailed(run.Err, 5), line) << run.Err;
          EXPECT_EQ(run.Out.rfind(t.Message, 0), 0u) << run.Out;
          if (dir.Exists(t.Old)) {
            EXPECT_EQ(dir.Read(t.Old), oldBytes);
          }
          EXPECT_EQ(SpellingsOf(dir, t.Temp).size(), names.size());
        } else {
          EXPECT_EQ(run.Err, "");
          EXPECT_EQ(SpellingsOf(dir, t.Temp), std::vector<std::string>{}) << dir.Names();
          EXPECT_EQ(dir.Read("PLANETS.VT").size(), 25600u);
        }
      }
    }
  }
  EXPECT_GT(rows, 0);
}

}  // namespace
