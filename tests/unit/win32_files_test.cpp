// What only the Windows host does: its table of calls swapped for failing
// ones, and the DOS codes of Windows errors.
#include <gtest/gtest.h>

#include "platform/host/dos_error.h"
#include "platform/host/native.h"
#include "platform/runtime/files.h"
#include "platform/host/win32/host_calls.h"
#include "support/temp_dir.h"

namespace {

class Win32Files : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
  RecordFile F;

  void TearDown() override { Host::Sys = Host::RealSys; }

  void WriteReplacement(std::string_view name, std::string_view oldName, std::string_view bytes) {
    Assign(F, name);
    RewriteReplacement(F, oldName, 1);
    BlockWrite(F, bytes.data(), static_cast<uint16_t>(bytes.size()));
  }
};

// The table of calls lets a test make one fail, as a full disk would.
TEST_F(Win32Files, AFailedCallEndsTheProgramWithItsDosCode) {
  Host::Sys.WriteFile.Call = [](HANDLE, LPCVOID, DWORD, LPDWORD put, LPOVERLAPPED) -> BOOL {
    *put = 0;
    ::SetLastError(ERROR_DISK_FULL);
    return FALSE;
  };
  Assign(F, "FULL.DAT");
  ASSERT_EQ(Host::CreateFile("FULL.DAT", F.Handle), 0);
  F.Writable = true;
  F.RecordSize = 1;
  EXPECT_EXIT(BlockWrite(F, "x", 1), ::testing::ExitedWithCode(101), "Runtime error 101 at ");
  Close(F);

  Dir.Write("KEEP.VT", "old");
  Host::Sys = Host::RealSys;
  WriteReplacement("KEEP.TMP", "KEEP.VT", "new");
  Host::Sys.ReplaceFileW.Call = [](LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) -> BOOL {
    ::SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  };
  EXPECT_EXIT(CloseAndReplace(F, "KEEP.VT"), ::testing::ExitedWithCode(160), "Runtime error 160 at ");
  EXPECT_EQ(Dir.Read("KEEP.VT"), "old");
}

// Each refusal of the back end's own says why: a directory that opened as a
// file (as Windows opens one when asked for its backup semantics, and some
// emulations of Windows always do), and a console write that Windows takes
// without writing a byte.
TEST_F(Win32Files, TheBackEndsOwnRefusalsSayWhy) {
  Dir.MakeDirectory("PLANETS.VT");
  Host::Sys.CreateFileA.Call = [](LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                  DWORD disposition, DWORD flags, HANDLE templateFile) {
    return ::CreateFileA(name, access, share, security, disposition, flags | FILE_FLAG_BACKUP_SEMANTICS, templateFile);
  };
  Host::Handle handle;
  HostResult opened = Host::Vfs->OpenFile("PLANETS.VT", Host::Access::Read, handle);
  EXPECT_EQ(opened, 5);
  EXPECT_EQ(opened.Reason(), "it is a directory");

  Host::Sys.WriteFile.Call = [](HANDLE, LPCVOID, DWORD, LPDWORD put, LPOVERLAPPED) -> BOOL {
    *put = 0;
    return TRUE;
  };
  HostResult written = Host::Vfs->WriteStandardOutput("x", 1);
  EXPECT_EQ(written, 101);
  EXPECT_EQ(written.Reason(), "nothing was written");
}

// Windows' ReplaceFile keeps what the replaced file was: its attributes
// (and its security, which wine does not keep apart).
TEST_F(Win32Files, AReplacedFileKeepsItsAttributes) {
  Dir.Write("USERS.VT", "old");
  ::SetFileAttributesA("USERS.VT", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_NE(::GetFileAttributesA("USERS.VT") & FILE_ATTRIBUTE_HIDDEN, 0u) << "the file system keeps no attributes";
  WriteReplacement("USERS.TMP", "USERS.VT", "new");
  CloseAndReplace(F, "USERS.VT");
  EXPECT_EQ(Dir.Read("USERS.VT"), "new");
  EXPECT_NE(::GetFileAttributesA("USERS.VT") & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_FALSE(Dir.Exists("USERS.TMP"));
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

// Some of Windows' messages run to hundreds of characters (not wine's): the
// reason is the whole of one, never "Windows error N" for want of room.
TEST(Win32DosErrors, ALongMessageOfWindowsIsTheWholeReason) {
  Host::Sys.FormatMessageA.Call = [](DWORD, DWORD, LPSTR buffer, DWORD size) -> DWORD {
    std::string message = std::string(300, 'w') + ".\r\n";
    if (size <= message.size()) {
      ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    message.copy(buffer, message.size());
    buffer[message.size()] = '\0';
    return static_cast<DWORD>(message.size());
  };
  HostResult failed = DosErrorFromHost(ERROR_GEN_FAILURE, HostOp::Other);
  Host::Sys = Host::RealSys;
  EXPECT_EQ(failed, 162);
  EXPECT_EQ(failed.Reason(), std::string(300, 'w'));
}

}  // namespace
