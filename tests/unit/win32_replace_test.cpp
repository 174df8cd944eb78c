// What a replacement on the Windows host finishes on, through the host's
// table of calls: a ReplaceFile that fails after the old file has left its
// name, names that change under the finish, another program's removal of
// the new file while it is written, and a look that opens no file for
// writing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/fixture.h"
#include "fixer/program.h"
#include "platform/host/dos_error.h"
#include "platform/host/native.h"
#include "platform/host/win32/host_calls.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* None = "(no such file)";

class Win32Replace : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};

  void TearDown() override {
    Host::Sys = Host::RealSys;
    Host::Vfs->AbandonReplacement();
  }

  // What a file holds, or None.
  std::string Holds(const char* name) const { return Dir.Exists(name) ? Dir.Read(name) : None; }

  // A replacement of oldName by a new file of these bytes, finished, and the
  // end sequence's clean-up after it.
  HostResult Replace(const char* newName, const char* oldName, const std::string& bytes) {
    Host::Handle handle = -1;
    HostResult code = Host::Vfs->CreateReplacement(newName, oldName, handle);
    if (code != 0) return code;
    std::size_t put = 0;
    EXPECT_EQ(Host::Vfs->WriteAt(handle, 0, bytes.data(), bytes.size(), put), 0);
    code = Host::Vfs->FinishReplacement(handle);
    Host::Vfs->AbandonReplacement();
    return code;
  }
};

// How ReplaceFile leaves the files when it fails, as its documentation says
// for each error where no backup name is given, and whether the move that
// follows fails too.
struct ReplaceFault {
  const char* Name;
  DWORD Error;
  enum { BothKept, OldGone, OldAside } Leaves;
  bool MoveFails;
  int Status;
  const char* Reason;     // how the reason ends; "" for Windows' words alone
  const char* PlanetsVt;  // what PLANETS.VT holds afterwards
  const char* PlanetsTmp;
};
const ReplaceFault* Fault;

BOOL FailingReplaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR, DWORD, LPVOID, LPVOID) {
  if (Fault->Leaves == ReplaceFault::OldGone) ::DeleteFileW(replaced);
  if (Fault->Leaves == ReplaceFault::OldAside) {
    // The new file takes the old one's attributes; the old one keeps a name
    // of ReplaceFile's own.
    ::SetFileAttributesW(replacement, ::GetFileAttributesW(replaced));
    ::MoveFileW(replaced, (fs::path(replaced).parent_path() / "PLANETS.VT~RF1a2b.TMP").wstring().c_str());
  }
  ::SetLastError(Fault->Error);
  return FALSE;
}

// A failed ReplaceFile never leaves the game without its file: where the old
// file has left its name, the complete new one goes there, or stays under
// its own name, which the line gives, and is never removed.
TEST_F(Win32Replace, AFailedReplaceFileLeavesTheGameItsFile) {
  const ReplaceFault faults[] = {
      {"the old file could not be removed", ERROR_UNABLE_TO_REMOVE_REPLACED, ReplaceFault::BothKept, false, 162, "",
       "old", None},
      {"the old file removed, the new one not moved", ERROR_UNABLE_TO_MOVE_REPLACEMENT, ReplaceFault::OldGone, false, 0,
       nullptr, "new", None},
      {"the old file under another name, the new one not moved", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
       ReplaceFault::OldAside, false, 0, nullptr, "new", None},
      {"the old file removed, and the new one cannot be moved", ERROR_UNABLE_TO_MOVE_REPLACEMENT, ReplaceFault::OldGone,
       true, 162, "; the new PLANETS.VT is kept as PLANETS.TMP", None, "new"},
      {"the old file under another name, and the new one cannot be moved", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2,
       ReplaceFault::OldAside, true, 162, "; the new PLANETS.VT is kept as PLANETS.TMP", None, "new"},
  };
  for (const ReplaceFault& fault : faults) {
    SCOPED_TRACE(fault.Name);
    Dir.Write("PLANETS.VT", "old");
    Fault = &fault;
    Host::Sys.ReplaceFileW.Call = FailingReplaceFile;
    if (fault.MoveFails)
      Host::Sys.MoveFileExA.Call = [](LPCSTR, LPCSTR, DWORD) -> BOOL {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      };
    HostResult code = Replace("PLANETS.TMP", "PLANETS.VT", "new");
    Host::Sys = Host::RealSys;
    EXPECT_EQ(code, fault.Status) << code.Reason();
    if (fault.Reason != nullptr) {
      EXPECT_TRUE(code.Reason().ends_with(fault.Reason)) << code.Reason();
      EXPECT_NE(code.Reason(), fault.Reason) << "Windows' words come first";
    }
    EXPECT_EQ(Holds("PLANETS.VT"), fault.PlanetsVt);
    EXPECT_EQ(Holds("PLANETS.TMP"), fault.PlanetsTmp);
    EXPECT_EQ(Holds("PLANETS.VT~RF1a2b.TMP"), fault.Leaves == ReplaceFault::OldAside ? "old" : None);
    for (const auto& entry : fs::directory_iterator(Dir.Path)) {
      ::SetFileAttributesW(entry.path().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
      fs::remove(entry.path());
    }
  }
}

// A change made to the game folder by another program right after the new
// file's handle is closed, before it is put in place.
void (*Change)();
HANDLE Flushed = INVALID_HANDLE_VALUE;

BOOL NotedFlush(HANDLE handle) {
  Flushed = handle;
  return Host::RealSys.FlushFileBuffers.Call(handle);
}

BOOL ClosedThenChanged(HANDLE handle) {
  BOOL closed = Host::RealSys.CloseHandle.Call(handle);
  if (handle == Flushed) {
    Flushed = INVALID_HANDLE_VALUE;
    Change();
  }
  return closed;
}

void PutFile(const char* name, const char* bytes) {
  HANDLE file = ::CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  ::WriteFile(file, bytes, static_cast<DWORD>(std::char_traits<char>::length(bytes)), &put, nullptr);
  ::CloseHandle(file);
}

// A replacement finishes on what it made and what it read: where another
// program has put its own file under either name, the run ends with 5 and
// says which, leaves the game's file as that program left it, and removes
// its own new file and no one else's.
TEST_F(Win32Replace, ANameChangedBeforeTheFinishEndsTheReplacement) {
  struct Case {
    const char* Name;
    const char* Old;  // the file replaced
    const char* New;
    bool HeldOpen;     // the old file open, as the conversion holds it, when the replacement is made
    void (*Before)();  // a change before the replacement is made
    void (*After)();   // a change at the finish
    const char* Reason;
    const char* OldHolds;  // afterwards
    const char* NewHolds;
  } cases[] = {
      {"another program's PLANETS.TMP in place of the run's", "PLANETS.VT", "PLANETS.TMP", false, [] {},
       [] {
         ::MoveFileExA("PLANETS.TMP", "MOVED", 0);
         PutFile("PLANETS.TMP", "theirs");
       },
       "PLANETS.TMP is no longer the file this run wrote", "old", "theirs"},
      {"another PLANETS.VT put in place of the old one", "PLANETS.VT", "PLANETS.TMP", false, [] {},
       [] {
         PutFile("OTHER", "theirs");
         ::MoveFileExA("OTHER", "PLANETS.VT", MOVEFILE_REPLACE_EXISTING);
       },
       "PLANETS.VT is no longer what it was when its replacement began", "theirs", None},
      {"an ALLIES.DAT made where none was", "ALLIES.DAT", "ALLIES.TMP", false, [] {},
       [] { PutFile("ALLIES.DAT", "theirs"); }, "ALLIES.DAT is no longer what it was when its replacement began",
       "theirs", None},
      {"the PLANETS.VT the conversion reads moved aside, and another put in its place", "PLANETS.VT", "PLANETS.TMP",
       true,
       [] {
         ::MoveFileExA("PLANETS.VT", "ASIDE", 0);
         PutFile("PLANETS.VT", "theirs");
       },
       [] {}, "PLANETS.VT is no longer what it was when its replacement began", "theirs", None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (std::string(c.Old) != "ALLIES.DAT") Dir.Write(c.Old, "old");
    Host::Handle read = -1;
    if (c.HeldOpen) {
      ASSERT_EQ(Host::Vfs->OpenFile(c.Old, Host::Access::Write, read), 0);
    }
    c.Before();
    Change = c.After;
    Host::Sys.FlushFileBuffers.Call = NotedFlush;
    Host::Sys.CloseHandle.Call = ClosedThenChanged;
    HostResult code = Replace(c.New, c.Old, "new");
    Host::Sys = Host::RealSys;
    if (c.HeldOpen) {
      EXPECT_EQ(Host::Vfs->CloseFile(read), 0);
    }
    EXPECT_EQ(code, 5);
    EXPECT_EQ(code.Reason(), c.Reason);
    EXPECT_EQ(Holds(c.Old), c.OldHolds);
    EXPECT_EQ(Holds(c.New), c.NewHolds);
    for (const auto& entry : fs::directory_iterator(Dir.Path)) fs::remove(entry.path());
  }
}

// While the run writes its new file, another program (another run, on
// another machine of a shared folder, which no lock of this one holds back)
// can neither remove nor rename it: its try fails, and says so; the run's
// file goes in place whole.
TEST_F(Win32Replace, TheNewFileIsTheRunsOwnWhileItIsWritten) {
  Dir.Write("USERS.VT", "old");
  Host::Handle handle = -1;
  ASSERT_EQ(Host::Vfs->CreateReplacement("USERS.TMP", "USERS.VT", handle), 0);
  std::size_t put = 0;
  ASSERT_EQ(Host::Vfs->WriteAt(handle, 0, "new", 3, put), 0);
  EXPECT_FALSE(::DeleteFileA("USERS.TMP"));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(::MoveFileExA("USERS.TMP", "ELSEWHERE", 0));
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(Host::Vfs->FinishReplacement(handle), 0);
  EXPECT_EQ(Dir.Read("USERS.VT"), "new");
  EXPECT_EQ(Dir.Names(), "USERS.VT");
}

// The opens a look makes for writing, of any kind (data, attributes,
// deletion), and its end: the process ends with the look's status where it
// made none, else with 100 and their number.
int WriteOpens;
constexpr DWORD Writing = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES |
                          FILE_WRITE_EA | DELETE | WRITE_DAC | WRITE_OWNER;

HANDLE CountedOpenA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                    DWORD flags, HANDLE templateFile) {
  if ((access & Writing) != 0) ++WriteOpens;
  return Host::RealSys.CreateFileA.Call(name, access, share, security, disposition, flags, templateFile);
}
HANDLE CountedOpenW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                    DWORD flags, HANDLE templateFile) {
  if ((access & Writing) != 0) ++WriteOpens;
  return Host::RealSys.CreateFileW.Call(name, access, share, security, disposition, flags, templateFile);
}

char Program[] = "moralfix", Check[] = "--check";
char LookLine[] = "moralfix --check";
LPSTR TheLooksLine() { return LookLine; }
LPSTR TheRunsLine() { return Program; }

[[noreturn]] void RunCounted(bool look) {
  static char* args[] = {Program, Check, nullptr};
  Host::Sys.GetCommandLineA.Call = look ? TheLooksLine : TheRunsLine;
  Host::Sys.CreateFileA.Call = CountedOpenA;
  Host::Sys.CreateFileW.Call = CountedOpenW;
  Host::Sys._exit.Call = [](int status) { ::_exit(WriteOpens == 0 ? status : 100 + WriteOpens); };
  // The console's text is not this test's.
  Host::Sys.WriteFile.Call = [](HANDLE handle, LPCVOID bytes, DWORD count, LPDWORD put, LPOVERLAPPED at) -> BOOL {
    if (handle != ::GetStdHandle(STD_OUTPUT_HANDLE)) return Host::RealSys.WriteFile.Call(handle, bytes, count, put, at);
    *put = count;
    return TRUE;
  };
  RunProgram(look ? 2 : 1, args);
}

// A look at a game that needs every conversion, beside stale new files of a
// killed run, opens no file for writing, and says a run would change the
// game; the run itself, counted the same way, does.
TEST_F(Win32Replace, ALookOpensNoFileForWriting) {
  LayOldGame(Dir);
  Dir.Write("USERS.TMP", "stale");
  Dir.Write("PLANETS.TMP", "stale");
  EXPECT_EXIT(RunCounted(true), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      RunCounted(false), [](int status) { return status > 100; }, "");
}

}  // namespace
