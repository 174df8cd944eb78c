// Files on a Windows host: names are looked up regardless of case by Windows
// itself; the DOS read-only attribute is the file's own. The attribute is
// checked here as well, before any write, because Windows' emulations on
// other systems let root write where Windows would not.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/ascii.h"
#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/win32/host_calls.h"
#include "platform/host/win32/host_files.h"
#include "platform/host/win32/host_names.h"

namespace Host {

namespace {

// Nothing is locked against other programs, as on DOS without SHARE.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool DirectoryPresent(const HostName& name) {
  DWORD attributes = Sys.GetFileAttributesA(name.Dir.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && IsDirectory(attributes);
}

HostResult MissingError(const HostName& name) {
  bool hasDir = !name.Dir.empty();
  return MissingFileCode(hasDir, hasDir && DirectoryPresent(name));
}

HostResult WriteRefusal(DWORD attributes) { return RefuseForWriting(IsDirectory(attributes), IsReadOnly(attributes)); }

// DOS's device names (CON, PRN, AUX, COM1 to COM9, LPT1 to LPT9), with any
// extension, open a device wherever they stand: refused by name before they
// are opened, as no open of a device may wait. NUL, the null device, reads as
// empty and takes every write, and is let through.
HostResult RefuseDeviceName(std::string_view base) {
  std::string_view stem = base.substr(0, base.find('.'));
  while (!stem.empty() && (stem.back() == ' ' || stem.back() == ':')) stem.remove_suffix(1);
  std::string upper;
  for (char c : stem) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  bool numbered =
      upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' && upper[3] <= '9';
  if (!numbered && upper != "CON" && upper != "PRN" && upper != "AUX") return 0;
  return Failure(DosError::AccessDenied, "it is the device " + upper + ", not a file");
}

HostResult Open(const HostName& name, DWORD access, DWORD disposition, bool forWriting, HANDLE& handle) {
  if (HostResult code = RefuseDeviceName(name.Base); code != 0) return code;
  handle = Sys.CreateFileA(name.Path().c_str(), access, ShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastDosError(HostOp::Other);
  BY_HANDLE_FILE_INFORMATION info;
  HostResult code = 0;
  if (!Sys.GetFileInformationByHandle(handle, &info)) code = LastDosError(HostOp::Other);
  else if (IsDirectory(info.dwFileAttributes)) code = Failure(DosError::AccessDenied, "it is a directory");
  else if (forWriting) code = WriteRefusal(info.dwFileAttributes);
  if (code != 0) Sys.CloseHandle(handle);
  return code;
}

bool MoveTo(HANDLE handle, int64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  return Sys.SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN) != 0;
}

// The existing files the run holds open, under the names it opened them
// by: a replacement knows the old file it read by its handle here, and an
// appending handle's writes land at the end of the file as it is at each
// write.
struct OpenedFile {
  HANDLE Handle;
  std::string Path;
  bool Appending = false;
};
std::vector<OpenedFile> Opened;

bool IsAppending(HANDLE h) {
  return std::any_of(Opened.begin(), Opened.end(), [&](const OpenedFile& f) { return f.Handle == h && f.Appending; });
}

// One transfer of at most 1 GiB, so that the count fits a DWORD.
DWORD Chunk(std::size_t remaining) { return static_cast<DWORD>(remaining < (1u << 30) ? remaining : (1u << 30)); }

}  // namespace

HostResult OpenFile(std::string_view dosName, Access access, Handle& handle) {
  HostName name = SplitName(dosName);
  if (name.Base.empty()) return MissingError(name);
  HANDLE h;
  // A probe asks the file's attribute on a handle for reading alone.
  DWORD rights = GENERIC_READ | (access == Access::Write ? GENERIC_WRITE : 0);
  if (HostResult code = Open(name, rights, OPEN_EXISTING, access != Access::Read, h); code != 0) return code;
  Opened.push_back({h, name.Path()});
  handle = FromHandle(h);
  return 0;
}

HostResult OpenToAppend(std::string_view dosName, Handle& handle) {
  if (HostResult code = OpenFile(dosName, Access::Write, handle); code != 0) return code;
  Opened.back().Appending = true;
  return 0;
}

HANDLE HeldHandleOf(std::string_view dosName) {
  std::string path = SplitName(dosName).Path();
  for (auto f = Opened.rbegin(); f != Opened.rend(); ++f)
    if (SameIgnoringCase(f->Path, path)) return f->Handle;
  return INVALID_HANDLE_VALUE;
}

HostResult CreateFile(std::string_view dosName, Handle& handle) {
  HostName name = SplitName(dosName);
  if (name.Base.empty()) return MissingError(name);
  // Opened without emptying, so that a read-only file is refused before it
  // loses a byte; an existing file keeps its spelling.
  HANDLE h;
  if (HostResult code = Open(name, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, true, h); code != 0) return code;
  if (!MoveTo(h, 0) || !Sys.SetEndOfFile(h)) {
    HostResult code = LastDosError(HostOp::Write);
    Sys.CloseHandle(h);
    return code;
  }
  handle = FromHandle(h);
  return 0;
}

HostResult ReadAt(Handle handle, int64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  HANDLE h = ToHandle(handle);
  if (!MoveTo(h, offset)) return LastDosError(HostOp::Read);
  auto* p = static_cast<char*>(buffer);
  while (got < count) {
    DWORD n = 0;
    if (!Sys.ReadFile(h, p + got, Chunk(count - got), &n, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return LastDosError(HostOp::Read);
    }
    if (n == 0) break;
    got += n;
  }
  return 0;
}

HostResult WriteAt(Handle handle, int64_t offset, const void* buffer, std::size_t count, std::size_t& put) {
  put = 0;
  HANDLE h = ToHandle(handle);
  // An appending handle's writes go where the file ends at each write: the
  // offset of all ones asks Windows for that, in the same step as the write.
  bool append = IsAppending(h);
  OVERLAPPED atEnd{};
  atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
  if (!append && !MoveTo(h, offset)) return LastDosError(HostOp::Write);
  const auto* p = static_cast<const char*>(buffer);
  while (put < count) {
    DWORD n = 0;
    if (!Sys.WriteFile(h, p + put, Chunk(count - put), &n, append ? &atEnd : nullptr))
      return LastDosError(HostOp::Write);
    if (n == 0) break;
    put += n;
  }
  return 0;
}

HostResult SizeOf(Handle handle, int64_t& size) {
  LARGE_INTEGER bytes;
  if (!Sys.GetFileSizeEx(ToHandle(handle), &bytes)) return LastDosError(HostOp::Other);
  size = bytes.QuadPart;
  return 0;
}

HostResult Truncate(Handle handle, int64_t size) {
  HANDLE h = ToHandle(handle);
  if (!MoveTo(h, size) || !Sys.SetEndOfFile(h)) return LastDosError(HostOp::Write);
  return 0;
}

HostResult CloseFile(Handle handle) {
  std::erase_if(Opened, [&](const OpenedFile& f) { return f.Handle == ToHandle(handle); });
  // A close that reports an error has lost written data: a failed write.
  if (!Sys.CloseHandle(ToHandle(handle))) return LastDosError(HostOp::Write);
  return 0;
}

std::string NotAFileReason(std::string_view dosName) {
  HostName name = SplitName(dosName);
  if (HostResult code = RefuseDeviceName(name.Base); code != 0) return code.Reason();
  DWORD attributes = Sys.GetFileAttributesA(name.Path().c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && IsDirectory(attributes) ? "it is a directory" : "";
}

}  // namespace Host
