// Replacing a data file on a Windows host: the new file created afresh
// beside the old one, and put in its place by Windows' own ReplaceFile,
// which keeps the old file's attributes, security and name.
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/win32/host_calls.h"
#include "platform/host/win32/host_folder.h"
#include "platform/host/win32/host_names.h"

namespace Host {

namespace {

struct Pending {
  HANDLE File = INVALID_HANDLE_VALUE;
  std::string NewPath;
  HostName Old;
};
Pending Replacement;

// The full path, which every implementation of ReplaceFile takes, in wide
// characters, since the game's folder may be named outside the ANSI code
// page; one of MAX_PATH characters or more in the form that lifts that
// limit (\\?\C:\..., \\?\UNC\server\...). A path that Windows cannot make
// full is the failure, with its own words, not the ReplaceFile that would
// follow.
HostResult FullPath(const std::string& path, std::wstring& full) {
  std::wstring name = Widened(path, CP_ACP);
  if (name.empty()) return LastDosError(HostOp::Other);
  full.assign(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = Sys.GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return LastDosError(HostOp::Other);
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  if (full.size() >= MAX_PATH && full.compare(0, 4, L"\\\\?\\") != 0)
    full = full.compare(0, 2, L"\\\\") == 0 ? L"\\\\?\\UNC" + full.substr(1) : L"\\\\?\\" + full;
  return 0;
}

HostResult Finish(HANDLE file) {
  if (!Sys.FlushFileBuffers(file)) return LastDosError(HostOp::Write);
  Replacement.File = INVALID_HANDLE_VALUE;
  if (!Sys.CloseHandle(file)) return LastDosError(HostOp::Write);
  WIN32_FIND_DATAA old;
  if (FindEntry(Replacement.Old, old)) {
    // A read-only old file is not replaced, as DOS would not delete it.
    if (HostResult code = RefuseForWriting(IsDirectory(old.dwFileAttributes), IsReadOnly(old.dwFileAttributes));
        code != 0)
      return code;
    std::wstring target, replacement;
    if (HostResult code = FullPath(Replacement.Old.Dir + old.cFileName, target); code != 0) return code;
    if (HostResult code = FullPath(Replacement.NewPath, replacement); code != 0) return code;
    if (!Sys.ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                          nullptr))
      return LastDosError(HostOp::Other);
    // Windows' ReplaceFile keeps them; not every implementation of it does.
    constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    DWORD attributes = old.dwFileAttributes & Kept;
    if (!Sys.SetFileAttributesW(target.c_str(), attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL))
      return LastDosError(HostOp::Other);
  } else if (!IsMissing(::GetLastError())) {
    return LastDosError(HostOp::Other);
  } else if (!Sys.MoveFileExA(Replacement.NewPath.c_str(), Replacement.Old.Path().c_str(), MOVEFILE_WRITE_THROUGH)) {
    return LastDosError(HostOp::Other);
  }
  Replacement.NewPath.clear();
  return 0;
}

}  // namespace

// The new file goes beside the old one in the game's folder, which the run
// has entered: nothing is left to foresee that a write would not show.
HostResult CheckReplacement(std::string_view, std::string_view) { return 0; }

HostResult CreateReplacement(std::string_view newName, std::string_view oldName, Handle& handle) {
  AbandonReplacement();
  Replacement.Old = SplitName(oldName);
  Replacement.NewPath = Replacement.Old.Dir + std::string(newName);
  // A new file left by a killed run goes first. A read-only one where the old
  // file is there is refused, as DOS's create over it is: the name is DOS's
  // own then. The new file of a file made whole where none stood (the
  // alliance file) is a name of the program's own, and goes whatever its
  // attributes.
  if (DWORD stale = Sys.GetFileAttributesA(Replacement.NewPath.c_str());
      stale != INVALID_FILE_ATTRIBUTES && IsReadOnly(stale)) {
    WIN32_FIND_DATAA old;
    if (FindEntry(Replacement.Old, old)) {
      Replacement.NewPath.clear();
      return Failure(DosError::AccessDenied, "a " + std::string(newName) + " is there and is read-only");
    }
    static_cast<void>(Sys.SetFileAttributesW(Widened(Replacement.NewPath, CP_ACP).c_str(), FILE_ATTRIBUTE_NORMAL));
  }
  if (!Sys.DeleteFileA(Replacement.NewPath.c_str()) && !IsMissing(::GetLastError())) {
    HostResult code = LastDosError(HostOp::Other);
    Replacement.NewPath.clear();
    return code;
  }
  HANDLE file = Sys.CreateFileA(Replacement.NewPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    HostResult code = LastDosError(HostOp::Other);
    Replacement.NewPath.clear();
    return code;
  }
  Replacement.File = file;
  handle = FromHandle(file);
  return 0;
}

HostResult FinishReplacement(Handle handle) {
  HostResult code = Finish(ToHandle(handle));
  if (code != 0) AbandonReplacement();
  return code;
}

void AbandonReplacement() {
  if (Replacement.File != INVALID_HANDLE_VALUE) Sys.CloseHandle(Replacement.File);
  Replacement.File = INVALID_HANDLE_VALUE;
  if (!Replacement.NewPath.empty()) Sys.DeleteFileA(Replacement.NewPath.c_str());
  Replacement.NewPath.clear();
}

}  // namespace Host
