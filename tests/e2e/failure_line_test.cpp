// The last line of a failing run's standard error, as a cron mail or the
// journal shows it on a board of several games: it names the game
// directory, the user whose rights were refused, and what failed, as one
// line of printable text whatever the names hold.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "e2e/fixture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

bool OnePrintableLine(const std::string& line) {
  if (line.empty() || line.back() != '\n') return false;
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i] < 32 || line[i] > 126) return false;
  return true;
}

std::string LastLine(const std::string& err) {
  std::size_t start = err.size() > 1 ? err.rfind('\n', err.size() - 2) : std::string::npos;
  return start == std::string::npos ? err : err.substr(start + 1);
}

// Game directories whose names hold spaces, bytes above 127 and control
// characters: the line names the directory once, in front, escaped.
TEST(FailureLine, NamesTheGameDirectoryOnceAndEscapesItsName) {
  std::string controls;
  for (int i = 0; i < 255; ++i) controls += static_cast<char>(1 + i % 31);
  struct Case {
    const char* Name;
    std::string Directory;
  } cases[] = {
      {"spaces", "game dir"},
      {"UTF-8", "game dir \xc3\xa9"},
      {"255 control characters", controls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Windows names hold no control characters.
    if (WindowsPrograms() && c.Directory == controls) continue;
    TempDir parent;
    fs::path dir = parent / c.Directory;
    fs::create_directory(dir);
    RunResult r = RunProgram(MoralfixPath, {}, dir);
    EXPECT_EQ(r.Status, 99);
    EXPECT_TRUE(OnePrintableLine(r.Err)) << r.Err;
    std::string seen = DirectoryAsSeen(MoralfixPath, parent.Path);
    std::string separator = WindowsPrograms() ? "\\" : "/";
    EXPECT_EQ(r.Err, "moralfix: " + Escaped(seen + separator + c.Directory) + ": no VANTORRA.CFG (status 99)\n");
  }
}

// A star map name from UPDATE.VT with an escape sequence, a bell, a line
// feed, 127 and a byte above 127: the line stays one line and says which.
TEST(FailureLine, AMapNameFromTheGameIsWrittenSafely) {
  struct Case {
    std::string Map;  // the first 8 characters of line 2
    std::string Shown;
  } cases[] = {
      {"MAP\x1b[2J\x07", "MAP\\x1b[2J\\x07"},
      {"MAP\n-A\x7f\xe9", "MAP\\x0a-A\\x7f\\xe9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetFileBytes(100));
    dir.Write("UPDATE.VT", "3\r\n" + c.Map + "\r\n12\r\n");
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_NE(r.Status, 0);
    EXPECT_TRUE(IsErrorLine(r.Err, r.Status)) << r.Err;
    EXPECT_TRUE(OnePrintableLine(LastLine(r.Err))) << r.Err;
    std::string what = WhatFailed(r.Err, r.Status);
    // Windows refuses such a name in its own words.
    EXPECT_EQ(what.substr(0, what.find(": ")), "open " + c.Shown) << r.Err;
    if (!WindowsPrograms()) {
      EXPECT_EQ(r.Status, 2);
    }
  }
}

// A map name of NUL bytes: each is written, none dropped with the rest of
// the name.
TEST(FailureLine, NulBytesInANameAreWrittenAsEscapes) {
  TempDir dir;
  WriteGameFiles(dir);
  dir.Write("PLANETS.VT", PlanetFileBytes(100));
  dir.Write("UPDATE.VT", std::string("3\r\n\0\0AB\r\n12\r\n", 13));
  RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
  EXPECT_NE(r.Status, 0);
  EXPECT_TRUE(IsErrorLine(r.Err, r.Status)) << r.Err;
  std::string what = WhatFailed(r.Err, r.Status);
  EXPECT_EQ(what.substr(0, what.find(": ")), "open \\x00\\x00AB") << r.Err;
  if (!WindowsPrograms()) {
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(what, "open \\x00\\x00AB: no such file");
  }
}

// -C with a directory that is not there, of long names: a name that would
// take more than 2048 characters is shortened in its middle, never the
// reason or the status, and a byte written \xNN is never split.
TEST(FailureLine, ALongNameIsShortenedInItsMiddleAndTheReasonStands) {
  auto path = [](const std::string& component, int times, const std::string& last) {
    std::string p;
    for (int i = 0; i < times; ++i) p += component + "/";
    return p + last;
  };
  std::string e200;
  for (int i = 0; i < 100; ++i) e200 += "\xc3\xa9";
  std::string a774 = path(std::string(200, 'a'), 3, std::string(171, 'b'));
  std::string a1527 = path(std::string(200, 'a'), 7, std::string(120, 'b'));
  std::string a3000 = path(std::string(200, 'a'), 14, std::string(186, 'b'));
  std::string e1608 = path(e200, 8, "");
  struct Case {
    const char* Name;
    std::string Directory;
    std::string Shown;
  } cases[] = {
      {"774 bytes", a774, a774},
      {"1,527 bytes", a1527, a1527},
      {"3,000 bytes", a3000, a3000.substr(0, 1022) + "..." + a3000.substr(3000 - 1022)},
      // 2048 characters at most: at the front 200 bytes of 4 characters,
      // a "/" and 55 more (the last the first byte of an e-acute), at the
      // end the same the other way round, with the "/" that ends it.
      {"1,608 bytes written \\xNN", e1608, Escaped(e1608.substr(0, 256)) + "..." + Escaped(e1608.substr(1608 - 257))},
  };
  ASSERT_EQ(a774.size(), 774u);
  ASSERT_EQ(a1527.size(), 1527u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Windows' own paths are shorter, and a name above 127 goes through
    // the ANSI code page.
    if (WindowsPrograms() && c.Directory != a774) continue;
    TempDir parent;
    RunResult r = RunProgram(MoralfixPath, {"-C", c.Directory}, parent.Path);
    EXPECT_EQ(r.Status, 3);
    EXPECT_EQ(r.Out, "");
    EXPECT_TRUE(IsErrorLine(r.Err, 3)) << r.Err;
    EXPECT_TRUE(OnePrintableLine(LastLine(r.Err))) << r.Err;
    EXPECT_EQ(FailureDirectory(r.Err), DirectoryAsSeen(MoralfixPath, parent.Path));
    std::string what = WhatFailed(r.Err, 3);
    std::string entering = "enter the game directory " + c.Shown + ": ";
    EXPECT_EQ(what.substr(0, entering.size()), entering);
    std::string why = what.substr(std::min(what.size(), entering.size()));
    if (WindowsPrograms()) EXPECT_FALSE(why.empty()) << r.Err;
    else EXPECT_EQ(why, "No such file or directory") << r.Err;
  }
}

// A planet file that ends inside a record: the line names the record,
// counted from 1, and the file's size.
TEST(FailureLine, AShortPlanetFileNamesTheRecordAndTheSize) {
  struct Case {
    std::size_t Size;
    int Dots;
    const char* What;
  } cases[] = {
      {25000, 98, "read PLANETS.VT: record 98 ends past the end of the file (25000 bytes)"},
      {0, 1, "read PLANETS.VT: record 1 ends past the end of the file (0 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Size);
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetFileBytes(100).substr(0, c.Size));
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 100);
    EXPECT_EQ(r.Out, Banner + Dots(c.Dots));
    EXPECT_TRUE(IsErrorLine(r.Err, 100)) << r.Err;
    EXPECT_EQ(WhatFailed(r.Err, 100), c.What);
  }
}

// A PLANETS.VT that is there but no file: the 99 line says what it is.
TEST(FailureLine, APlanetFileThatIsNoFileSaysWhatItIs) {
  if (WindowsPrograms()) GTEST_SKIP() << "links are a Linux matter here";
  TempDir elsewhere;
  struct Case {
    const char* Name;
    fs::path Target;
    std::string Why;
  } cases[] = {
      {"a link to nothing", elsewhere / "PLANETS.VT",
       "it is a link to " + (elsewhere / "PLANETS.VT").string() + ", which is missing"},
      {"a link to a directory", elsewhere.Path, "it is a link to a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteGameFiles(dir);
    fs::create_symlink(c.Target, dir / "PLANETS.VT");
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 99);
    EXPECT_EQ(r.Out, Banner + "Unable to find PLANETS.VT\n");
    EXPECT_EQ(WhatFailed(r.Err, 99), "no PLANETS.VT: " + c.Why);
    EXPECT_TRUE(fs::is_symlink(dir / "PLANETS.VT"));
    EXPECT_FALSE(fs::exists(elsewhere / "PLANETS.VT"));
  }
}

// A root run in a game of another user's works as that user: a refusal says
// so, by the user's name, or by number where the system has none.
TEST(FailureLine, ARootRunSaysWhoseRightsWereRefused) {
  if (WindowsPrograms()) GTEST_SKIP() << "a Windows run works as the user who started it";
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  struct passwd* nobody = getpwnam("nobody");
  struct Case {
    uid_t User;
    std::string Shown;
  } cases[] = {
      {nobody != nullptr ? nobody->pw_uid : 65534, nobody != nullptr ? "nobody" : "65534"},
      {40001, "40001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Shown);
    TempDir dir;
    WriteGameFiles(dir);
    dir.Write("PLANETS.VT", PlanetFileBytes(100));
    ASSERT_EQ(chown(dir.Path.c_str(), c.User, 0), 0);
    for (const auto& entry : fs::directory_iterator(dir.Path)) ASSERT_EQ(chown(entry.path().c_str(), c.User, 0), 0);
    ASSERT_EQ(chown((dir / "PLANETS.VT").c_str(), 0, 0), 0);  // root's, 644: not the game user's to write
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path);
    EXPECT_EQ(r.Status, 5) << r.Err;
    EXPECT_EQ(LastLine(r.Err), "moralfix: " + fs::canonical(dir.Path).string() +
                                   ": open PLANETS.VT for writing: Permission denied, working as " + c.Shown +
                                   " (status 5)\n");
  }
}

// Under systemd, standard error is the journal's stream, named in
// JOURNAL_STREAM: the line carries the error priority, <3>, so that
// journalctl -p err lists it; a stream that only inherited the variable, or
// no variable at all, gets the plain line.
TEST(FailureLine, ToTheJournalTheLineCarriesTheErrorPriority) {
  struct Case {
    const char* Name;
    RunOptions::Journal Stream;
    bool Prefix;
  } cases[] = {
      {"standard error is the journal", RunOptions::Journal::StandardError, true},
      {"another stream is the journal", RunOptions::Journal::Other, false},
      {"no journal", RunOptions::Journal::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    WriteGameFiles(dir);
    RunOptions options;
    options.JournalStream = c.Stream;
    RunResult r = RunProgram(MoralfixPath, {}, dir.Path, options);
    EXPECT_EQ(r.Status, 99);
    // The journal is a Linux matter: a Windows run's line is always plain.
    bool prefix = c.Prefix && !WindowsPrograms();
    EXPECT_EQ(r.Err, std::string(prefix ? "<3>" : "") + "moralfix: " + DirectoryAsSeen(MoralfixPath, dir.Path) +
                         ": no PLANETS.VT (status 99)\n");
  }
}

}  // namespace
