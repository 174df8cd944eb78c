// Game folders of every name the system allows: a long path, and names
// outside Windows' ANSI code page, which a run, a look and -C work in as in
// any other, and which the line that says what failed gives as UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string GameFiles(const fs::path& dir) {
  std::string files;
  for (const char* name : {"USERS.VT", "PLANETS.VT", "ALLIES.DAT", "VANTORRA.CFG", "UPDATE.VT", "MAP-A.VT"}) {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    files += name;
    files += in ? "=" + bytes.str() : " missing";
    files += "\n";
  }
  return files;
}

// An old game laid in a folder of the name given, under a fresh parent; or,
// with a length, in one whose path the program sees with that many
// characters.
struct Game {
  TempDir Parent;
  std::string Name;
  fs::path Dir;
  explicit Game(const std::string& name, std::size_t pathLength = 0)
      : Name(pathLength == 0 ? name
                             : std::string(pathLength - DirectoryAsSeen(MoralfixPath, Parent.Path).size() - 1, 'f')),
        Dir(Parent / Name) {
    fs::create_directory(Dir);
    TempDir laid;
    LayOldGame(laid);
    for (const auto& entry : fs::directory_iterator(laid.Path))
      fs::copy_file(entry.path(), Dir / entry.path().filename());
  }
};

// Each folder gets what a folder of a plain name gets: a look that changes
// nothing, a run (which converts the old files), the same run through -C
// from the parent, and a failure line that names the folder, escaped.
TEST(GameFolder, ALongPathOrANameOutsideTheCodePageWorksAsAnyOther) {
  Game plain("game");
  RunResult look = RunProgram(MoralfixPath, {"--check"}, plain.Dir);
  RunResult run = RunProgram(MoralfixPath, {}, plain.Dir);
  ASSERT_EQ(run.Status, 0) << run.Err;
  const std::string fixed = GameFiles(plain.Dir);

  struct Case {
    const char* Name;
    std::string Folder;
    std::size_t PathLength;
  } cases[] = {
      {"a path of 250 characters", "", 250},
      {"a name outside the code page", "g\xc3\xa4me-\xe6\x97\xa5\xe6\x9c\xac", 0},
      {"another such name", "g\xc3\xa4me-\xe4\xb8\xad\xe5\x9b\xbd", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Game looked(c.Folder, c.PathLength);
    if (c.PathLength != 0) {
      ASSERT_EQ(DirectoryAsSeen(MoralfixPath, looked.Dir).size(), c.PathLength);
    }
    const std::string before = GameFiles(looked.Dir);
    RunResult l = RunProgram(MoralfixPath, {"--check"}, looked.Dir);
    EXPECT_EQ(l.Status, look.Status) << l.Err;
    EXPECT_EQ(l.Out, look.Out);
    EXPECT_EQ(l.Err, look.Err);
    EXPECT_EQ(GameFiles(looked.Dir), before);

    Game ran(c.Folder, c.PathLength);
    RunResult r = RunProgram(MoralfixPath, {}, ran.Dir);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, run.Out);
    EXPECT_EQ(GameFiles(ran.Dir), fixed);

    Game entered(c.Folder, c.PathLength);
    RunResult e = RunProgram(MoralfixPath, {"-C", entered.Name}, entered.Parent.Path);
    EXPECT_EQ(e.Status, 0) << e.Err;
    EXPECT_EQ(e.Out, run.Out);
    EXPECT_EQ(GameFiles(entered.Dir), fixed);

    fs::remove(entered.Dir / "VANTORRA.CFG");
    RunResult failed = RunProgram(MoralfixPath, {"-C", entered.Name}, entered.Parent.Path);
    EXPECT_EQ(failed.Status, 99);
    EXPECT_EQ(failed.Err,
              "moralfix: " + Escaped(DirectoryAsSeen(MoralfixPath, entered.Dir)) + ": no VANTORRA.CFG (status 99)\n");
  }
}

// A folder that -C cannot enter ends the run with 3, whatever the system
// says of it, before anything is touched, and the line names it as typed.
TEST(GameFolder, OneThatCannotBeEnteredEndsWithThree) {
  TempDir here;
  here.Write("PLANETS.VT", PlanetFileBytes(1));
  fs::create_directory(here / "g\xc3\xa4me-\xe6\x97\xa5\xe6\x9c\xac");
  const std::string before = here.Names();
  struct Case {
    const char* Name;
    std::string Folder;
  } cases[] = {
      {"missing", "no such folder"},
      {"a name that no Windows folder can have", "bad?name"},
      {"missing, beside one whose name gives the same in the code page", "g\xc3\xa4me-\xe4\xb8\xad\xe5\x9b\xbd"},
      {"a file", "PLANETS.VT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RunResult r = RunProgram(MoralfixPath, {"-C", c.Folder}, here.Path);
    EXPECT_EQ(r.Status, 3) << r.Err;
    EXPECT_TRUE(IsErrorLine(r.Err, 3)) << r.Err;
    // The folder as typed, its UTF-8 bytes escaped.
    EXPECT_EQ(WhatFailed(r.Err, 3).rfind("enter the game directory " + Escaped(c.Folder) + ": ", 0), 0u) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(here.Names(), before);
  }
}

}  // namespace
