// Record files on the host: names, the read-only attribute, replacing a file,
// and the DOS codes of host errors.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "support/temp_dir.h"

namespace {

class FilesTest : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
  RecordFile F;

  // Reads through the record file calls themselves, with a record size of 1 so that FileSize
  // counts bytes. It reuses F, which must not be open on entry and is left assigned to the file
  // just read, so a test that goes on with F has to assign it again.
  std::string ReadAll(std::string_view name) {
    Assign(F, name);
    Reset(F, 1);
    std::string s(static_cast<std::size_t>(FileSize(F)), '\0');
    // The count is 16 bits wide, so files read here must stay below 65536 bytes. An empty file
    // skips the call.
    if (!s.empty()) BlockRead(F, s.data(), static_cast<uint16_t>(s.size()));
    Close(F);
    return s;
  }
};

TEST_F(FilesTest, NamesAreFoundRegardlessOfCaseTheExactSpellingFirst) {
  Dir.Write("game.dat", "lower");
  EXPECT_EQ(ReadAll("GAME.DAT"), "lower");
  Dir.Write("Game.Dat", "mixed");
  EXPECT_EQ(ReadAll("GAME.DAT"), "mixed");  // "Game.Dat" < "game.dat" in byte order
  Dir.Write("GAME.DAT", "exact");
  EXPECT_EQ(ReadAll("GAME.DAT"), "exact");
  // In byte order game.dat comes last of the three, so only the rule of the exact spelling can
  // pick it.
  EXPECT_EQ(ReadAll("game.dat"), "lower");
}

TEST_F(FilesTest, CreatingKeepsAnExistingSpellingAndANewFileIsSpelledAsGiven) {
  Dir.Write("users.tmp", "old contents");
  Assign(F, "USERS.TMP");
  Rewrite(F, 1);
  BlockWrite(F, "new", 3);
  Close(F);
  // Three bytes and no more: Rewrite has cut the old twelve, not just written over their start.
  EXPECT_EQ(Dir.Read("users.tmp"), "new");
  EXPECT_FALSE(Dir.Exists("USERS.TMP"));
  Assign(F, "Fresh.Dat");
  Rewrite(F, 1);
  Close(F);
  EXPECT_TRUE(Dir.Exists("Fresh.Dat"));
}

TEST_F(FilesTest, TheReadOnlyAttributeHoldsEvenForRoot) {
  Dir.Write("RO.DAT", "keep");
  Dir.MakeReadOnly("RO.DAT");
  Assign(F, "RO.DAT");
  // EXPECT_EXIT runs its statement in a child process. The exit leaves the test running, and F in
  // this process stays assigned and closed, ready for the next line.
  EXPECT_EXIT(Reset(F, 1), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  EXPECT_EXIT(Rewrite(F, 1), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  EXPECT_EXIT(Erase(F), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  // FileMode is a global that Reset consults, and not part of the fixture. It has to be put back
  // afterwards, or later tests would open their files for reading only.
  FileMode = OpenMode::ReadOnly;
  EXPECT_EQ(ReadAll("RO.DAT"), "keep");
  FileMode = OpenMode::ReadWrite;
  // The children work on the real directory, so this also shows that the refused Rewrite and Erase
  // left the file as it was.
  EXPECT_EQ(Dir.Read("RO.DAT"), "keep");
}

TEST_F(FilesTest, OpenFailuresGiveTheirDosCodes) {
  Dir.MakeDirectory("A.DIR");
  Assign(F, "MISSING.DAT");
  EXPECT_EXIT(Reset(F, 1), ::testing::ExitedWithCode(2), "Runtime error 002 at ");
  // Code 3 means that the directory in the name is missing, code 2 that only the file is. A
  // directory opened as a file gives 5.
  Assign(F, "NODIR\\MISSING.DAT");
  EXPECT_EXIT(Reset(F, 1), ::testing::ExitedWithCode(3), "Runtime error 003 at ");
  Assign(F, "A.DIR");
  EXPECT_EXIT(Reset(F, 1), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  EXPECT_EXIT(Rewrite(F, 1), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  // A file without a name gives 102 when opened, and one that was never opened gives 103 when
  // closed.
  RecordFile unassigned;
  EXPECT_EXIT(Reset(unassigned, 1), ::testing::ExitedWithCode(102), "Runtime error 102 at ");
  EXPECT_EXIT(Close(unassigned), ::testing::ExitedWithCode(103), "Runtime error 103 at ");
}

TEST_F(FilesTest, ShortReadsAndEndOfFile) {
  Dir.Write("R.DAT", std::string(10, 'r'));
  Assign(F, "r.dat");
  Reset(F, 4);
  // Ten bytes hold two whole records of 4, and the last two bytes are not counted. Eof therefore
  // turns true after record 1, although those bytes remain.
  EXPECT_EQ(FileSize(F), 2);
  char buf[8];
  BlockRead(F, buf, 2);
  EXPECT_TRUE(Eof(F));
  Seek(F, 2);
  // Record 2 starts at byte 8, where only two of its four bytes exist. A partial record ends the
  // program with 100 instead of giving a short count.
  EXPECT_EXIT(BlockRead(F, buf, 1), ::testing::ExitedWithCode(100), "Runtime error 100 at ");
  // The failing read happened in the child, so F is still open here.
  Close(F);
}

TEST_F(FilesTest, ReplacingPutsTheNewFileUnderTheOldSpellingInOneStep) {
  Dir.Write("planets.vt", "old");
  Assign(F, "PLANETS.TMP");
  Rewrite(F, 1);
  BlockWrite(F, "new!", 4);
  // The target is looked up without regard to case, so the new contents land under planets.vt. No
  // second file PLANETS.VT may appear, and the temporary name must be gone.
  CloseAndReplace(F, "PLANETS.VT");
  EXPECT_EQ(Dir.Read("planets.vt"), "new!");
  EXPECT_FALSE(Dir.Exists("PLANETS.VT"));
  EXPECT_FALSE(Dir.Exists("PLANETS.TMP"));
  // F is closed by the call, and must not keep the number of a handle that the host may give out
  // again.
  EXPECT_LT(F.Handle, 0);
}

TEST_F(FilesTest, AReadOnlyOldFileIsNotReplaced) {
  Dir.Write("USERS.VT", "old");
  Dir.MakeReadOnly("USERS.VT");
  Assign(F, "USERS.TMP");
  Rewrite(F, 1);
  BlockWrite(F, "new", 3);
  EXPECT_EXIT(CloseAndReplace(F, "USERS.VT"), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  // The refusal has to come before anything is removed: the old contents must still be there once
  // the child has ended.
  EXPECT_EQ(Dir.Read("USERS.VT"), "old");
}

TEST(DosErrors, HostErrorsMapToDosCodes) {
  // The operation matters for EIO, which is 161 on reading, 160 on writing and 162 otherwise.
  // EINVAL shows 162 for an error without a closer DOS code.
  struct Case {
    int Errno;
    HostOp Op;
    // ENOENT alone cannot tell a missing file from a missing directory, so the caller passes this
    // on: false gives 2, true gives 3.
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
