// Runs in one folder take turns on the Windows host, whichever way the
// folder is spelled: the lock is keyed by the folder itself, and lives where
// every session sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/win32/host_calls.h"
#include "support/temp_dir.h"

namespace {

struct Try {
  uint8_t Code = 255;
  bool Locked = false;
  std::string Reason;
};

// A mutex is held by a thread: another run is a thread of its own here,
// which lets go of what it took when it ends, as a process does.
Try TryLock(uint32_t waitMilliseconds) {
  Try got;
  std::thread run([&] {
    HostResult code = Host::LockCurrentDirectory(waitMilliseconds, got.Locked);
    got.Code = code;
    got.Reason = code.Reason();
  });
  run.join();
  return got;
}

// A run that holds the current folder until it is let go.
struct Holder {
  std::promise<void> Release;
  Try Got;
  std::thread Run;
  Holder() {
    std::promise<void> held;
    Run = std::thread([this, &held, release = Release.get_future()] {
      Got.Code = Host::LockCurrentDirectory(0, Got.Locked);
      held.set_value();
      release.wait();
    });
    held.get_future().wait();
  }
  ~Holder() {
    Release.set_value();
    Run.join();
  }
};

// A drive letter that no drive has.
std::wstring FreeDrive() {
  DWORD drives = ::GetLogicalDrives();
  for (wchar_t letter = L'P'; letter <= L'Y'; ++letter)
    if ((drives & (1u << (letter - L'A'))) == 0) return std::wstring(1, letter) + L":";
  return {};
}

TEST(Win32Lock, TwoSpellingsOfOneFolderTakeTurns) {
  TempDir parent;
  std::filesystem::path folder = parent.Path / "game folder of a long name";
  std::filesystem::create_directory(folder);
  wchar_t shortName[MAX_PATH];
  DWORD n = ::GetShortPathNameW(folder.wstring().c_str(), shortName, MAX_PATH);
  std::wstring drive = FreeDrive();
  bool substituted = !drive.empty() && ::DefineDosDeviceW(0, drive.c_str(), folder.wstring().c_str());
  // (wine takes the definition, and then finds no folder on the drive.)
  bool substitutedFolder = substituted && ::GetFileAttributesW((drive + L"\\").c_str()) != INVALID_FILE_ATTRIBUTES;
  struct Case {
    const char* Name;
    std::wstring Spelling;  // empty where Windows gives none
  } cases[] = {
      {"its 8.3 short name", n > 0 && n < MAX_PATH && folder.wstring() != shortName ? shortName : L""},
      {"a drive letter for it (subst)", substitutedFolder ? drive + L"\\" : L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Spelling.empty()) {
      std::cout << "[ SKIPPED  ] " << c.Name << ": this Windows gives the folder no such spelling\n";
      continue;
    }
    ASSERT_NE(std::filesystem::path(c.Spelling), folder);
    CurrentDirectory inFolder{folder};
    Holder holder;
    ASSERT_EQ(holder.Got.Code, 0) << holder.Got.Reason;
    ASSERT_TRUE(holder.Got.Locked);
    {
      CurrentDirectory spelled{c.Spelling};
      Try other = TryLock(200);
      EXPECT_EQ(other.Code, 5);
      EXPECT_EQ(other.Reason, "another run has held it for 200 ms");
      CurrentDirectory elsewhere{parent.Path};
      EXPECT_EQ(TryLock(200).Code, 0) << "another folder is free";
    }
  }
  if (substituted) ::DefineDosDeviceW(DDD_REMOVE_DEFINITION, drive.c_str(), nullptr);
  // Once the holder has let go, the next run takes the folder.
  CurrentDirectory inFolder{folder};
  Try next = TryLock(200);
  EXPECT_EQ(next.Code, 0) << next.Reason;
  EXPECT_TRUE(next.Locked);
}

// A break ends the wait for another run's lock within a second, the lock
// not taken, the flag left for the run to end on.
TEST(Win32Lock, ABreakEndsTheWaitWithinASecond) {
  TempDir dir;
  CurrentDirectory cwd{dir.Path};
  Holder holder;
  ASSERT_EQ(holder.Got.Code, 0) << holder.Got.Reason;
  BreakFlag = 1;
  auto start = std::chrono::steady_clock::now();
  Try waited = TryLock(60000);
  auto elapsed = std::chrono::steady_clock::now() - start;
  BreakFlag = 0;
  EXPECT_EQ(waited.Code, 0);
  EXPECT_FALSE(waited.Locked);
  EXPECT_LT(elapsed, std::chrono::seconds(1));
}

std::vector<std::string> MutexNames;

class Win32LockNamespace : public ::testing::Test {
 protected:
  TempDir Dir;
  CurrentDirectory Cwd{Dir.Path};
  void SetUp() override { MutexNames.clear(); }
  void TearDown() override { Host::Sys = Host::RealSys; }
};

// The lock lives in Global\, which every session sees, so that a task in
// session 0 and a run in a console take turns.
TEST_F(Win32LockNamespace, TheLockIsGlobal) {
  Host::Sys.CreateMutexExA.Call = [](LPSECURITY_ATTRIBUTES security, LPCSTR name, DWORD flags, DWORD access) {
    MutexNames.push_back(name);
    return ::CreateMutexExA(security, name, flags, access);
  };
  Try got = TryLock(0);
  EXPECT_EQ(got.Code, 0) << got.Reason;
  EXPECT_TRUE(got.Locked);
  ASSERT_EQ(MutexNames.size(), 1u);
  EXPECT_EQ(MutexNames[0].rfind("Global\\moralfix-lock-", 0), 0u) << MutexNames[0];
}

// Where the global namespace is refused, this session's takes its place.
TEST_F(Win32LockNamespace, WhereGlobalIsRefusedTheSessionsOwnServes) {
  Host::Sys.CreateMutexExA.Call = [](LPSECURITY_ATTRIBUTES security, LPCSTR name, DWORD flags, DWORD access) {
    MutexNames.push_back(name);
    if (std::string(name).rfind("Global\\", 0) == 0) {
      ::SetLastError(ERROR_ACCESS_DENIED);
      return HANDLE{};
    }
    return ::CreateMutexExA(security, name, flags, access);
  };
  Try got = TryLock(0);
  EXPECT_EQ(got.Code, 0) << got.Reason;
  EXPECT_TRUE(got.Locked);
  ASSERT_EQ(MutexNames.size(), 2u);
  EXPECT_EQ(MutexNames[1], "Local\\" + MutexNames[0].substr(7));
}

}  // namespace
