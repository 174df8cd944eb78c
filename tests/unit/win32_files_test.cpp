// Record files on the Windows host: names regardless of case, the read-only
// attribute, replacing a file, and the DOS codes of Windows errors.
#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/files.h"
#include "platform/text_file.h"
#include "platform/win32/host_calls.h"
#include "unit/win32_test_dir.h"

namespace {

class Win32Files : public ::testing::Test {
 protected:
  WinTestDir Dir;
  RecordFile F;

  void TearDown() override { Sys = RealSys; }

  std::string ReadAll(std::string_view name) {
    Assign(F, name);
    Reset(F, 1);
    std::string s(static_cast<std::size_t>(FileSize(F)), '\0');
    if (!s.empty()) BlockRead(F, s.data(), static_cast<uint16_t>(s.size()));
    Close(F);
    return s;
  }
  void WriteNew(std::string_view name, std::string_view bytes) {
    Assign(F, name);
    Rewrite(F, 1);
    BlockWrite(F, bytes.data(), static_cast<uint16_t>(bytes.size()));
  }
};

TEST_F(Win32Files, NamesAreFoundRegardlessOfCaseAndKeepTheirSpelling) {
  Dir.Write("users.tmp", "old contents");
  EXPECT_EQ(ReadAll("USERS.TMP"), "old contents");
  WriteNew("USERS.TMP", "new");
  Close(F);
  WriteNew("Fresh.Dat", "");
  Close(F);
  EXPECT_EQ(Dir.Names(), "Fresh.Dat users.tmp");
  EXPECT_EQ(Dir.Read("users.tmp"), "new");
}

TEST_F(Win32Files, TheReadOnlyAttributeIsRefusedWithFiveAndTheFileKept) {
  Dir.Write("RO.DAT", "keep");
  Dir.SetAttributes("RO.DAT", FILE_ATTRIBUTE_READONLY);
  Assign(F, "ro.dat");
  EXPECT_EXIT(Reset(F, 1), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  EXPECT_EXIT(Rewrite(F, 1), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  EXPECT_EXIT(Erase(F), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  TextFile log;
  Assign(log, "RO.DAT");
  EXPECT_EXIT(Append(log), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  FileMode = OpenMode::ReadOnly;
  EXPECT_EQ(ReadAll("RO.DAT"), "keep");
  FileMode = OpenMode::ReadWrite;
  EXPECT_EQ(Dir.Read("RO.DAT"), "keep");
}

TEST_F(Win32Files, OpenFailuresGiveTheirDosCodes) {
  Dir.MakeDirectory("A.DIR");
  Dir.Write("FILE.DAT", "x");
  struct Case {
    const char* Name;
    int Code;
  } cases[] = {{"MISSING.DAT", 2},
               {"NODIR\\MISSING.DAT", 3},
               {"NODIR/MISSING.DAT", 3},
               {"FILE.DAT\\X", 3},
               {"A.DIR", 5},
               {"A.DIR\\", 2},
               {"MAP*.VT", 2}};
  for (const Case& c : cases) {
    Host::Handle handle = -1;
    EXPECT_EQ(Host::OpenFile(c.Name, false, handle), c.Code) << c.Name;
  }
  Host::Handle handle = -1;
  EXPECT_EQ(Host::CreateFile("A.DIR", handle), 5);
  EXPECT_EQ(Host::CreateFile("NODIR\\NEW.DAT", handle), 3);
  EXPECT_EQ(Host::DeleteFile("A.DIR"), 5);
  EXPECT_EQ(Host::DeleteFile("MISSING.DAT"), 2);
  EXPECT_EQ(Host::RenameFile("FILE.DAT", "A.DIR"), 5);
  EXPECT_EQ(Host::RenameFile("MISSING.DAT", "OTHER.DAT"), 2);
}

TEST_F(Win32Files, ReadsPastTheEndAreShortAndWritesGoWhereTheRecordIs) {
  Dir.Write("R.DAT", std::string(10, 'r'));
  Assign(F, "R.DAT");
  Reset(F, 4);
  EXPECT_EQ(FileSize(F), 2);
  Seek(F, 3);
  BlockWrite(F, "wxyz", 1);
  Seek(F, 2);
  char buf[8];
  BlockRead(F, buf, 1);
  EXPECT_EQ(std::string(buf, 4), std::string("rr") + '\0' + '\0');
  EXPECT_EXIT(BlockRead(F, buf, 2), ::testing::ExitedWithCode(100), "Runtime error 100 at ");
  Close(F);
  EXPECT_EQ(Dir.Read("R.DAT"), std::string(10, 'r') + std::string(2, '\0') + "wxyz");
}

TEST_F(Win32Files, ReplacingPutsTheNewFileUnderTheOldSpelling) {
  Dir.Write("planets.vt", "old");
  WriteNew("PLANETS.TMP", "new!");
  CloseAndReplace(F, "PLANETS.VT");
  EXPECT_EQ(Dir.Names(), "planets.vt");
  EXPECT_EQ(Dir.Read("planets.vt"), "new!");
  // With no old file, the new one takes the name as the program spells it.
  WriteNew("ALLIES.TMP", "a");
  CloseAndReplace(F, "ALLIES.DAT");
  EXPECT_EQ(Dir.Names(), "ALLIES.DAT planets.vt");
}

TEST_F(Win32Files, AReadOnlyOldFileIsNotReplaced) {
  Dir.Write("USERS.VT", "old");
  Dir.SetAttributes("USERS.VT", FILE_ATTRIBUTE_READONLY);
  WriteNew("USERS.TMP", "new");
  EXPECT_EXIT(CloseAndReplace(F, "USERS.VT"), ::testing::ExitedWithCode(5), "Runtime error 005 at ");
  EXPECT_EQ(Dir.Read("USERS.VT"), "old");
}

// The table of calls lets a test make one fail, as a full disk would.
TEST_F(Win32Files, AFailedCallEndsTheProgramWithItsDosCode) {
  Sys.WriteFile = [](HANDLE, LPCVOID, DWORD, LPDWORD put, LPOVERLAPPED) -> BOOL {
    *put = 0;
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
  };
  Assign(F, "FULL.DAT");
  Rewrite(F, 1);
  EXPECT_EXIT(BlockWrite(F, "x", 1), ::testing::ExitedWithCode(101), "Runtime error 101 at ");
  Close(F);

  Dir.Write("KEEP.VT", "old");
  Sys = RealSys;
  WriteNew("KEEP.TMP", "new");
  Sys.MoveFileExA = [](LPCSTR, LPCSTR, DWORD) -> BOOL {
    ::SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  };
  EXPECT_EXIT(CloseAndReplace(F, "KEEP.VT"), ::testing::ExitedWithCode(160), "Runtime error 160 at ");
  EXPECT_EQ(Dir.Read("KEEP.VT"), "old");
}

TEST(Win32DosErrors, WindowsErrorsMapToDosCodes) {
  struct Case {
    DWORD Error;
    HostOp Op;
    int Code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, HostOp::Other, 2},
      {ERROR_PATH_NOT_FOUND, HostOp::Other, 3},
      {ERROR_TOO_MANY_OPEN_FILES, HostOp::Other, 4},
      {ERROR_ACCESS_DENIED, HostOp::Other, 5},
      {ERROR_INVALID_HANDLE, HostOp::Other, 6},
      {ERROR_INVALID_DRIVE, HostOp::Other, 15},
      {ERROR_NO_MORE_FILES, HostOp::Other, 18},
      {ERROR_WRITE_PROTECT, HostOp::Write, 150},
      {ERROR_NOT_READY, HostOp::Read, 152},
      {ERROR_WRITE_FAULT, HostOp::Write, 160},
      {ERROR_READ_FAULT, HostOp::Read, 161},
      {ERROR_GEN_FAILURE, HostOp::Other, 162},
      {ERROR_SHARING_VIOLATION, HostOp::Other, 5},
      {ERROR_ALREADY_EXISTS, HostOp::Other, 5},
      {ERROR_FILE_EXISTS, HostOp::Other, 5},
      {ERROR_INVALID_NAME, HostOp::Other, 2},
      {ERROR_DIRECTORY, HostOp::Other, 3},
      {ERROR_HANDLE_EOF, HostOp::Read, 100},
      {ERROR_DISK_FULL, HostOp::Write, 101},
      {ERROR_HANDLE_DISK_FULL, HostOp::Write, 101},  // 1295: disk quota exceeded
      {1295, HostOp::Write, 101},
      {ERROR_BROKEN_PIPE, HostOp::Write, 101},
      {ERROR_NO_DATA, HostOp::Write, 101},
      {ERROR_PIPE_NOT_CONNECTED, HostOp::Write, 101},
      {ERROR_IO_DEVICE, HostOp::Read, 161},
      {ERROR_IO_DEVICE, HostOp::Write, 160},
      {ERROR_IO_DEVICE, HostOp::Other, 162},
      {ERROR_INVALID_PARAMETER, HostOp::Other, 162},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DosErrorFromHost(static_cast<int>(c.Error), c.Op), c.Code) << "Windows error " << c.Error;
}

}  // namespace
