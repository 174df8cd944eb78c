// Replacing a data file on a Windows host: the new file created afresh
// beside the old one, and put in its place by Windows' own ReplaceFile,
// which keeps the old file's attributes, security and name. What the
// replacement meets, removes and puts in place is decided on handles: a
// stale new file on the handle it is deleted through, the old file and the
// new one by their file IDs at the finish.
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/win32/host_calls.h"
#include "platform/host/win32/host_files.h"
#include "platform/host/win32/host_folder.h"
#include "platform/host/win32/host_names.h"

namespace Host {

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What stands under a name: a folder opens too; a link is followed, as the
// conversion's open follows it, or not (Itself).
constexpr DWORD Followed = FILE_FLAG_BACKUP_SEMANTICS;
constexpr DWORD Itself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// A file's identity: its volume and its number there.
struct FileId {
  DWORD Volume = 0, High = 0, Low = 0;
  bool operator==(const FileId&) const = default;
};

FileId IdOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

// A replacement in progress. While the new file is written its handle is
// held without FILE_SHARE_DELETE, so that no other program (another run on
// another machine, which no lock of this one holds back) removes or renames
// it meanwhile: its removal fails, and says so.
struct Pending {
  HANDLE File = INVALID_HANDLE_VALUE;
  std::string NewPath;  // empty when no new file of the run's stands
  // Once File is closed, the new file's ID, and a handle of it for its
  // attributes alone, which hinders neither its rename nor its removal but
  // keeps its number from being given to another file (as a file system
  // that numbers files by inode would give it) until the finish is done.
  FileId NewId;
  HANDLE Held = INVALID_HANDLE_VALUE;
  HostName Old;
  bool OldThere = false;
  FileId OldId;
};
Pending Replacement;

// What a replacement meets when it is made: whether the old file is there,
// and which file it is, and a new file that a killed run left.
struct Met {
  bool OldThere = false;
  FileId OldId;
  HANDLE Stale = INVALID_HANDLE_VALUE;
  DWORD StaleAttributes = 0;
};

// An existing entry opened with the access asked and no more, shared with
// every other open.
HANDLE OpenEntry(const std::string& path, DWORD access, DWORD flags) {
  return Sys.CreateFileA(path.c_str(), access, ShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

// What stands under a name, on a handle opened for its attributes alone;
// false, with the last error set, where nothing can be opened.
bool LookAt(const std::string& path, DWORD flags, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = OpenEntry(path, FILE_READ_ATTRIBUTES, flags);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool got = Sys.GetFileInformationByHandle(h, &info) != 0;
  DWORD error = ::GetLastError();
  Sys.CloseHandle(h);
  ::SetLastError(error);
  return got;
}

// The one check of a replacement, which the look asks too: the old file as
// the run read it (the handle it holds on the name, else a look at the
// name), and a stale new file, opened with the access given (for its
// attributes alone, for the look), and refused or handed back open. A
// read-only one where the old file is there is refused, as DOS's create over
// it is: the name is DOS's own then. The new file of a file made whole where
// none stood (the alliance file) is a name of the program's own, and goes
// whatever its attributes. A folder is no stale file, and stays.
HostResult Meet(const HostName& old, const std::string& newPath, std::string_view newName, DWORD staleAccess,
                Met& met) {
  BY_HANDLE_FILE_INFORMATION info;
  if (HANDLE held = HeldHandleOf(old.Path()); held != INVALID_HANDLE_VALUE) {
    if (!Sys.GetFileInformationByHandle(held, &info)) return LastDosError(HostOp::Other);
    met.OldThere = true;
  } else if (LookAt(old.Path(), Followed, info)) {
    met.OldThere = true;
  } else if (!IsMissing(::GetLastError())) {
    return LastDosError(HostOp::Other);
  }
  if (met.OldThere) met.OldId = IdOf(info);
  HANDLE stale = OpenEntry(newPath, staleAccess, Itself);
  if (stale == INVALID_HANDLE_VALUE) return IsMissing(::GetLastError()) ? HostResult() : LastDosError(HostOp::Other);
  HostResult code = 0;
  if (!Sys.GetFileInformationByHandle(stale, &info)) code = LastDosError(HostOp::Other);
  else if (IsDirectory(info.dwFileAttributes))
    code = Failure(DosError::AccessDenied, "a " + std::string(newName) + " is there and is a directory");
  else if (met.OldThere && IsReadOnly(info.dwFileAttributes))
    code = Failure(DosError::AccessDenied, "a " + std::string(newName) + " is there and is read-only");
  if (code != 0) {
    Sys.CloseHandle(stale);
    return code;
  }
  met.Stale = stale;
  met.StaleAttributes = info.dwFileAttributes;
  return 0;
}

// Deletes the file of a handle opened with DELETE access: a read-only one
// loses its attribute first, as Windows deletes no read-only file.
HostResult DeleteThrough(HANDLE file, DWORD attributes) {
  if (IsReadOnly(attributes)) {
    // (Its times left as they are, which zeros ask for.)
    FILE_BASIC_INFO basic{};
    DWORD rest = attributes & ~FILE_ATTRIBUTE_READONLY;
    basic.FileAttributes = rest != 0 ? rest : FILE_ATTRIBUTE_NORMAL;
    if (!Sys.SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic)) return LastDosError(HostOp::Other);
  }
  FILE_DISPOSITION_INFO gone{TRUE};
  if (!Sys.SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone))
    return LastDosError(HostOp::Other);
  return 0;
}

// Removes the run's own new file by its name, once its handle is closed:
// only while the name still holds it.
void RemoveOwn(const std::string& path, const FileId& id) {
  HANDLE file = OpenEntry(path, DELETE | FILE_READ_ATTRIBUTES, Itself);
  if (file == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION info;
  if (Sys.GetFileInformationByHandle(file, &info) && IdOf(info) == id)
    static_cast<void>(DeleteThrough(file, info.dwFileAttributes));
  Sys.CloseHandle(file);
}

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

std::string NewName() { return Replacement.NewPath.substr(Replacement.Old.Dir.size()); }

// The old file under its name at the finish: still the file the run read
// when the replacement was made (or still none), and its attributes.
HostResult OldFileAtFinish(std::string& oldPath, DWORD& attributes) {
  const Pending& p = Replacement;
  oldPath = p.Old.Path();
  WIN32_FIND_DATAA entry;
  bool there = FindEntry(p.Old, entry);
  BY_HANDLE_FILE_INFORMATION info;
  if (there) {
    // Replaced under the name its folder spells it by.
    oldPath = p.Old.Dir + entry.cFileName;
    there = LookAt(oldPath, Followed, info);
  }
  if (!there && !IsMissing(::GetLastError())) return LastDosError(HostOp::Other);
  if (there != p.OldThere || (there && IdOf(info) != p.OldId))
    return Failure(DosError::AccessDenied, p.Old.Base + " is no longer what it was when its replacement began");
  attributes = there ? info.dwFileAttributes : 0;
  return 0;
}

// After a ReplaceFile that failed where the old file had already left its
// name (ERROR_UNABLE_TO_MOVE_REPLACEMENT, or _2, with no backup name: the old
// file deleted, or kept under another name of Windows' choosing), the new
// file, complete, goes there; where it cannot, it stays under its own name,
// which the line gives, and is not removed.
HostResult PutInPlaceAfter(HostResult failed, const std::string& oldPath) {
  if (Sys.MoveFileExA(Replacement.NewPath.c_str(), oldPath.c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
  std::string kept = NewName();
  Replacement.NewPath.clear();
  return Failure(failed, failed.Reason() + "; the new " + Replacement.Old.Base + " is kept as " + kept);
}

HostResult Finish(HANDLE file) {
  Pending& p = Replacement;
  if (!Sys.FlushFileBuffers(file)) return LastDosError(HostOp::Write);
  BY_HANDLE_FILE_INFORMATION made;
  if (!Sys.GetFileInformationByHandle(file, &made)) return LastDosError(HostOp::Other);
  p.NewId = IdOf(made);
  // While File is open no other program can take its name from it.
  p.Held = OpenEntry(p.NewPath, FILE_READ_ATTRIBUTES, Itself);
  if (p.Held == INVALID_HANDLE_VALUE) return LastDosError(HostOp::Other);
  // (Where the close fails, the abandon deletes through the handle still.)
  if (!Sys.CloseHandle(file)) return LastDosError(HostOp::Write);
  p.File = INVALID_HANDLE_VALUE;
  std::string oldPath;
  DWORD attributes;
  if (HostResult code = OldFileAtFinish(oldPath, attributes); code != 0) return code;
  // A read-only old file is not replaced, as DOS would not delete it.
  if (HostResult code = RefuseForWriting(IsDirectory(attributes), IsReadOnly(attributes)); code != 0) return code;
  BY_HANDLE_FILE_INFORMATION now;
  bool ours = LookAt(p.NewPath, Itself, now);
  if (!ours && !IsMissing(::GetLastError())) return LastDosError(HostOp::Other);
  if (!ours || IdOf(now) != p.NewId)
    return Failure(DosError::AccessDenied, NewName() + " is no longer the file this run wrote");
  if (!p.OldThere) {
    if (!Sys.MoveFileExA(p.NewPath.c_str(), oldPath.c_str(), MOVEFILE_WRITE_THROUGH))
      return LastDosError(HostOp::Other);
    p.NewPath.clear();
    return 0;
  }
  std::wstring target, replacement;
  if (HostResult code = FullPath(oldPath, target); code != 0) return code;
  if (HostResult code = FullPath(p.NewPath, replacement); code != 0) return code;
  if (!Sys.ReplaceFileW(target.c_str(), replacement.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr)) {
    DWORD error = ::GetLastError();
    HostResult failed = LastDosError(HostOp::Other);
    if (error != ERROR_UNABLE_TO_MOVE_REPLACEMENT && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) return failed;
    if (HostResult code = PutInPlaceAfter(failed, oldPath); code != 0) return code;
  }
  p.NewPath.clear();
  // Windows' ReplaceFile keeps them; not every implementation of it does.
  constexpr DWORD Kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  DWORD kept = attributes & Kept;
  if (!Sys.SetFileAttributesW(target.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL))
    return LastDosError(HostOp::Other);
  return 0;
}

}  // namespace

HostResult CheckReplacement(std::string_view newName, std::string_view oldName) {
  HostName old = SplitName(oldName);
  Met met;
  HostResult code = Meet(old, old.Dir + std::string(newName), newName, FILE_READ_ATTRIBUTES, met);
  if (met.Stale != INVALID_HANDLE_VALUE) Sys.CloseHandle(met.Stale);
  return code;
}

HostResult CreateReplacement(std::string_view newName, std::string_view oldName, Handle& handle) {
  AbandonReplacement();
  Pending p;
  p.Old = SplitName(oldName);
  std::string newPath = p.Old.Dir + std::string(newName);
  Met met;
  if (HostResult code = Meet(p.Old, newPath, newName, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, met);
      code != 0)
    return code;
  if (met.Stale != INVALID_HANDLE_VALUE) {
    HostResult code = DeleteThrough(met.Stale, met.StaleAttributes);
    Sys.CloseHandle(met.Stale);
    if (code != 0) return code;
  }
  HANDLE file =
      Sys.CreateFileA(newPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastDosError(HostOp::Other);
  p.File = file;
  p.NewPath = std::move(newPath);
  p.OldThere = met.OldThere;
  p.OldId = met.OldId;
  Replacement = std::move(p);
  handle = FromHandle(file);
  return 0;
}

// What is left of the replacement goes whatever the outcome: after one that
// finished, only the handle that held the new file.
HostResult FinishReplacement(Handle handle) {
  HostResult code = Finish(ToHandle(handle));
  AbandonReplacement();
  return code;
}

void AbandonReplacement() {
  Pending& p = Replacement;
  bool gone = p.NewPath.empty();
  if (p.File != INVALID_HANDLE_VALUE) {
    // Deleted through the handle that made it, whatever stands under its name.
    gone = gone || DeleteThrough(p.File, 0) == 0;
    Sys.CloseHandle(p.File);
  }
  // Its ID is known once it is held.
  if (!gone && p.Held != INVALID_HANDLE_VALUE) RemoveOwn(p.NewPath, p.NewId);
  if (p.Held != INVALID_HANDLE_VALUE) Sys.CloseHandle(p.Held);
  p = Pending();
}

}  // namespace Host
