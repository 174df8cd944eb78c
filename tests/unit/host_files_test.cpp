// Record files on whichever host the build is for: names regardless of
// case, the read-only attribute, the DOS codes of failed opens, short reads,
// and replacing a file. Both hosts keep this one contract.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/native.h"
#include "platform/runtime/files.h"
#include "platform/runtime/text_file.h"
#include "support/read_whole_file.h"
#include "support/temp_dir.h"

namespace {

class HostFiles : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
  RecordFile F;

  // Leaves the new file open.
  void WriteNew(std::string_view name, std::string_view bytes) {
    Assign(F, name);
    ASSERT_EQ(Host::CreateFile(name, F.Handle), 0);
    F.Writable = true;
    F.RecordSize = 1;
    if (!bytes.empty()) BlockWrite(F, bytes.data(), static_cast<uint16_t>(bytes.size()));
  }
  // The new file of a replacement of oldName, left open.
  void WriteReplacement(std::string_view name, std::string_view oldName, std::string_view bytes) {
    Assign(F, name);
    RewriteReplacement(F, oldName, 1);
    BlockWrite(F, bytes.data(), static_cast<uint16_t>(bytes.size()));
  }
};

TEST_F(HostFiles, NamesAreFoundRegardlessOfCaseAndKeepTheirSpelling) {
  Dir.Write("users.tmp", "old contents");
  EXPECT_EQ(ReadWholeFile("USERS.TMP"), "old contents");
  WriteNew("USERS.TMP", "new");
  Close(F);
  WriteNew("Fresh.Dat", "");
  Close(F);
  EXPECT_EQ(Dir.Names(), "Fresh.Dat users.tmp");
  EXPECT_EQ(Dir.Read("users.tmp"), "new");
}

TEST_F(HostFiles, TheReadOnlyAttributeIsRefusedWithFiveAndTheFileKept) {
  Dir.Write("RO.DAT", "keep");
  Dir.MakeReadOnly("RO.DAT");
  Assign(F, "ro.dat");
  EXPECT_EXIT(Reset(F, 1), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  Host::Handle handle = -1;
  EXPECT_EQ(Host::CreateFile("ro.dat", handle), 5);
  TextFile log;
  Assign(log, "RO.DAT");
  EXPECT_EXIT(Append(log), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  FileMode = OpenMode::ReadOnly;
  EXPECT_EQ(ReadWholeFile("RO.DAT"), "keep");
  FileMode = OpenMode::ReadWrite;
  EXPECT_EQ(Dir.Read("RO.DAT"), "keep");
}

TEST_F(HostFiles, OpenFailuresGiveTheirDosCodes) {
  Dir.MakeDirectory("A.DIR");
  Dir.Write("FILE.DAT", "x");
  struct Case {
    const char* Name;
    int Code;
  } cases[] = {{"MISSING.DAT", 2},       {"NODIR\\MISSING.DAT", 3},
               {"NODIR/MISSING.DAT", 3}, {"FILE.DAT\\X", 3},
               {"A.DIR\\", 2},           {"MAP*.VT", 2}};
  for (const Case& c : cases) {
    Host::Handle handle = -1;
    EXPECT_EQ(Host::OpenFile(c.Name, Host::Access::Read, handle), c.Code) << c.Name;
  }
  Host::Handle handle = -1;
  EXPECT_EQ(Host::CreateFile("A.DIR", handle), 5);
  EXPECT_EQ(Host::CreateFile("NODIR\\NEW.DAT", handle), 3);

  // A directory is no file: refused with 5 at the open or at the first read.
  Assign(F, "A.DIR");
  EXPECT_EXIT(
      {
        Reset(F, 1);
        BlockRead(F, F.Name.Text, 1);
      },
      ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  RecordFile unassigned;
  EXPECT_EXIT(Reset(unassigned, 1), ::testing::ExitedWithCode(102), "Runtime error 102 at ");
  EXPECT_EXIT(Close(unassigned), ::testing::ExitedWithCode(103), "Runtime error 103 at ");
}

TEST_F(HostFiles, ReadsPastTheEndAreShortAndWritesGoWhereTheRecordIs) {
  Dir.Write("R.DAT", std::string(10, 'r'));
  Assign(F, "r.dat");
  Reset(F, 4);
  int64_t size = 0;
  EXPECT_EQ(Host::SizeOf(F.Handle, size), 0);
  EXPECT_EQ(size, 10);
  char buf[8];
  BlockRead(F, buf, 2);
  EXPECT_TRUE(Eof(F));
  Seek(F, 3);
  BlockWrite(F, "wxyz", 1);
  Seek(F, 2);
  BlockRead(F, buf, 1);
  EXPECT_EQ(std::string(buf, 4), std::string("rr") + '\0' + '\0');
  EXPECT_EXIT(BlockRead(F, buf, 2), ::testing::ExitedWithCode(100), "Runtime error 100 at ");
  Close(F);
  EXPECT_EQ(Dir.Read("R.DAT"), std::string(10, 'r') + std::string(2, '\0') + "wxyz");
}

TEST_F(HostFiles, ReplacingPutsTheNewFileUnderTheOldSpellingInOneStep) {
  Dir.Write("planets.vt", "old");
  WriteReplacement("PLANETS.TMP", "PLANETS.VT", "new!");
  CloseAndReplace(F, "PLANETS.VT");
  EXPECT_EQ(Dir.Names(), "planets.vt");
  EXPECT_EQ(Dir.Read("planets.vt"), "new!");
  EXPECT_LT(F.Handle, 0);
  // With no old file, the new one takes the name as the program spells it.
  WriteReplacement("ALLIES.TMP", "ALLIES.DAT", "a");
  CloseAndReplace(F, "ALLIES.DAT");
  EXPECT_EQ(Dir.Names(), "ALLIES.DAT planets.vt");
}

TEST_F(HostFiles, AReadOnlyOldFileIsNotReplaced) {
  Dir.Write("USERS.VT", "old");
  Dir.MakeReadOnly("USERS.VT");
  WriteReplacement("USERS.TMP", "USERS.VT", "new");
  EXPECT_EXIT(CloseAndReplace(F, "USERS.VT"), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  EXPECT_EQ(Dir.Read("USERS.VT"), "old");
}

}  // namespace

// A text file appended to takes each write at the end of the file as it is
// then: a line that another program added after the open is kept whole, and
// the new line follows it.
TEST_F(HostFiles, AnAppendedLineLandsAfterWhatAnotherWriterAddedMeanwhile) {
  Dir.Write("DEBUG.LOG", "old\r\n");
  TextFile log;
  Assign(log, "DEBUG.LOG");
  Append(log);
  {
    std::ofstream other(Dir / "DEBUG.LOG", std::ios::binary | std::ios::app);
    other << "NODE 1\r\n";
  }
  WriteLine(log, "mine");
  Close(log);
  EXPECT_EQ(Dir.Read("DEBUG.LOG"), "old\r\nNODE 1\r\nmine\r\n");
}
