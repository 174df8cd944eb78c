// What only the Linux host does: a name spelled several ways in one
// directory, root held to the read-only attribute, and the DOS codes of
// Linux errors.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

class LinuxHost : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
  RecordFile F;

  std::string ReadAll(std::string_view name) {
    Assign(F, name);
    Reset(F, 1);
    std::string s(static_cast<std::size_t>(FileSize(F)), '\0');
    if (!s.empty()) BlockRead(F, s.data(), static_cast<uint16_t>(s.size()));
    Close(F);
    return s;
  }
};

// Linux directories may hold the same name in several spellings.
TEST_F(LinuxHost, TheExactSpellingWinsThenTheFirstInByteOrder) {
  Dir.Write("game.dat", "lower");
  EXPECT_EQ(ReadAll("GAME.DAT"), "lower");
  Dir.Write("Game.Dat", "mixed");
  EXPECT_EQ(ReadAll("GAME.DAT"), "mixed");  // "Game.Dat" < "game.dat" in byte order
  Dir.Write("GAME.DAT", "exact");
  EXPECT_EQ(ReadAll("GAME.DAT"), "exact");
  EXPECT_EQ(ReadAll("game.dat"), "lower");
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
