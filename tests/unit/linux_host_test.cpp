// What only the Linux host does: a name spelled several ways in one
// directory, a search in the middle of a search, and the DOS codes of Linux
// errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/dos_error.h"
#include "platform/host/native.h"
#include "platform/runtime/files.h"
#include "support/read_whole_file.h"
#include "support/temp_dir.h"

namespace {

class LinuxHost : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
  RecordFile F;
};

// Linux directories may hold the same name in several spellings.
TEST_F(LinuxHost, TheExactSpellingWinsThenTheFirstInByteOrder) {
  Dir.Write("game.dat", "lower");
  Dir.Write("Game.Dat", "mixed");
  EXPECT_EQ(ReadWholeFile("GAME.DAT"), "mixed");  // "Game.Dat" < "game.dat" in byte order
  Dir.Write("DATA.DAT", "exact");
  Dir.Write("data.dat", "lower");
  EXPECT_EQ(ReadWholeFile("DATA.DAT"), "exact");
  EXPECT_EQ(ReadWholeFile("data.dat"), "lower");
}

// Once found, a name stays with its file for the run: a second spelling
// that appears does not take it over, and a file that another program
// removes is looked up afresh at the next open.
TEST_F(LinuxHost, ANamesFileHoldsForTheRunUntilItNoLongerOpens) {
  Dir.Write("game.dat", "lower");
  EXPECT_EQ(ReadWholeFile("GAME.DAT"), "lower");
  Dir.Write("GAME.DAT", "exact");
  EXPECT_EQ(ReadWholeFile("GAME.DAT"), "lower");
  std::filesystem::remove(Dir / "game.dat");
  EXPECT_EQ(ReadWholeFile("GAME.DAT"), "exact");
  std::filesystem::rename(Dir / "GAME.DAT", Dir / "Game.dat");
  EXPECT_EQ(ReadWholeFile("GAME.DAT"), "exact");  // the file itself, under its new spelling
  std::filesystem::remove(Dir / "Game.dat");
  Assign(F, "GAME.DAT");
  EXPECT_EXIT(Reset(F, 1), ::testing::ExitedWithCode(2), "Runtime error 002 at ");
}

// The program's own creates and renames of a name forget where it was
// found: the next open looks it up afresh.
TEST_F(LinuxHost, TheProgramsOwnChangesOfANameForgetItsFile) {
  Dir.Write("game.dat", "lower");
  EXPECT_EQ(ReadWholeFile("GAME.DAT"), "lower");
  Dir.Write("GAME.DAT", "exact");
  Host::Handle handle = -1;
  ASSERT_EQ(Host::CreateFile("GAME.DAT", handle), 0);  // empties the exact spelling, which a fresh look-up finds
  EXPECT_EQ(Host::CloseFile(handle), 0);
  EXPECT_EQ(Dir.Read("GAME.DAT"), "");
  EXPECT_EQ(Dir.Read("game.dat"), "lower");
  std::filesystem::remove(Dir / "GAME.DAT");

  // A replacement renames its new file over the old one: "game.dat" keeps
  // its spelling and holds the new bytes.
  Assign(F, "GAME.TMP");
  RewriteReplacement(F, "GAME.DAT", 1);
  BlockWrite(F, "new", 3);
  CloseAndReplace(F, "GAME.DAT");
  EXPECT_EQ(ReadWholeFile("GAME.DAT"), "new");
  EXPECT_EQ(Dir.Names(), "game.dat");
}

// A search whose entries are links reads the directory again for each (the
// game's files were found in another case): each listing has its own
// entries, and the search yields every one of its own.
TEST_F(LinuxHost, ASearchThatListsTheDirectoryAgainForEachEntryYieldsThemAll) {
  Dir.Write("planets.vt", "lower");
  EXPECT_EQ(ReadWholeFile("PLANETS.VT"), "lower");
  for (int i = 0; i < 2000; ++i)
    std::filesystem::create_symlink("planets.vt", Dir / ("link" + std::to_string(10000 + i) + ".vt"));
  std::vector<DirEntry> entries;
  ASSERT_EQ(Host::ListMatches("*.VT", FileAttr::AnyFile, entries), 0);
  EXPECT_EQ(entries.size(), 2001u);
}

TEST(LinuxDosErrors, HostErrorsMapToDosCodes) {
  struct Case {
    int Errno;
    HostOp Op;
    bool PathMissing;
    int Code;
  } cases[] = {
      {ENOENT, HostOp::Other, false, 2},   {ENOENT, HostOp::Other, true, 3},    {ENOTDIR, HostOp::Other, false, 3},
      {EMFILE, HostOp::Other, false, 4},   {ENFILE, HostOp::Other, false, 4},   {EACCES, HostOp::Other, false, 5},
      {EPERM, HostOp::Other, false, 5},    {EISDIR, HostOp::Other, false, 5},   {ETXTBSY, HostOp::Other, false, 5},
      {ENOSPC, HostOp::Write, false, 101}, {EDQUOT, HostOp::Write, false, 101}, {EFBIG, HostOp::Write, false, 101},
      {EPIPE, HostOp::Write, false, 101},  {EROFS, HostOp::Other, false, 150},  {EIO, HostOp::Read, false, 161},
      {EIO, HostOp::Write, false, 160},    {EIO, HostOp::Other, false, 162},    {EINVAL, HostOp::Other, false, 162}};
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromHost(c.Errno, c.Op, c.PathMissing), c.Code) << "errno " << c.Errno;
}

}  // namespace
