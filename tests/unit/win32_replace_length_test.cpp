// The arguments that ReplaceFileW receives for a game folder whose full path
// is 253, 254 and 255 characters long: both names full, in the form that
// lifts MAX_PATH, ended where they end, with no backup name. (Wine's own
// ReplaceFileW does not keep a register the caller saves at 254 characters;
// tests/README.md has the evidence. The row here stands in for it, records
// what it was given and replaces the file itself.)
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/host/native.h"
#include "platform/host/win32/host_calls.h"
#include "platform/runtime/files.h"
#include "support/temp_dir.h"

namespace {

struct Given {
  std::wstring Replaced, Replacement;
  bool Backup = false;
  DWORD Flags = 0;
  int Calls = 0;
};
Given Got;

BOOL RecordingReplaceFile(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID, LPVOID) {
  ++Got.Calls;
  Got.Replaced = replaced;
  Got.Replacement = replacement;
  Got.Backup = backup != nullptr;
  Got.Flags = flags;
  return ::MoveFileExW(replacement, replaced, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

class Win32ReplaceAtLength : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { Host::Sys = Host::RealSys; }
};

TEST_P(Win32ReplaceAtLength, ReplaceFileGetsBothFullNamesWhole) {
  const int length = GetParam();
  TempDir dir;
  std::wstring base = std::filesystem::absolute(dir.Path).wstring();
  ASSERT_LT(static_cast<int>(base.size()) + 2, length);
  std::wstring folder = base + L"\\" + std::wstring(static_cast<std::size_t>(length) - base.size() - 1, L'g');
  ASSERT_EQ(static_cast<int>(folder.size()), length);
  ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
  const std::wstring old = L"\\\\?\\" + folder + L"\\PLANETS.VT";
  HANDLE h = ::CreateFileW(old.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD put = 0;
  ASSERT_TRUE(::WriteFile(h, "old", 3, &put, nullptr));
  ::CloseHandle(h);
  {
    CurrentDirectory cwd{std::filesystem::path(folder)};
    Got = {};
    Host::Sys.ReplaceFileW.Call = RecordingReplaceFile;
    RecordFile f;
    Assign(f, "PLANETS.TMP");
    RewriteReplacement(f, "PLANETS.VT", 1);
    BlockWrite(f, "new", 3);
    CloseAndReplace(f, "PLANETS.VT");
  }

  EXPECT_EQ(Got.Calls, 1);
  EXPECT_EQ(Got.Replaced, old);
  EXPECT_EQ(Got.Replacement, L"\\\\?\\" + folder + L"\\PLANETS.TMP");
  EXPECT_EQ(std::wcslen(Got.Replaced.c_str()), static_cast<std::size_t>(length) + 4 + 11);
  EXPECT_FALSE(Got.Backup);
  EXPECT_EQ(Got.Flags, static_cast<DWORD>(REPLACEFILE_IGNORE_MERGE_ERRORS));
  std::cout << "folder of " << length << " characters: ReplaceFileW(" << Got.Replaced.size() << " characters, "
            << Got.Replacement.size() << " characters, no backup, REPLACEFILE_IGNORE_MERGE_ERRORS)\n";
  h = ::CreateFileW(old.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char bytes[8] = {};
  DWORD got = 0;
  EXPECT_TRUE(::ReadFile(h, bytes, sizeof bytes, &got, nullptr));
  ::CloseHandle(h);
  EXPECT_EQ(std::string(bytes, got), "new");
}

INSTANTIATE_TEST_SUITE_P(FolderLengths, Win32ReplaceAtLength, ::testing::Values(253, 254, 255));

}  // namespace
