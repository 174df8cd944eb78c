// What a Windows error means to DOS. Windows keeps DOS's own numbers for
// the errors DOS had: 1 to 18 are the same, and 19 to 31 are DOS's critical
// errors 0 to 12, which the run time reports as 150 to 162 (write-protected
// disk, drive not ready, ..., write fault, read fault, general failure).
#include "platform/host/dos_error.h"

#include "platform/host/win32/windows_api.h"

#include <cstdio>
#include <string>

#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/win32/host_calls.h"

// Not in every set of Windows headers.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace {

struct Mapping {
  DWORD Win32;
  uint8_t Dos;
};

// The rest, as the POSIX errors of the same kind map.
constexpr Mapping Mappings[] = {
    {ERROR_SHARING_VIOLATION, DosError::AccessDenied},  // open elsewhere without sharing
    {ERROR_LOCK_VIOLATION, DosError::AccessDenied},
    {ERROR_FILE_EXISTS, DosError::AccessDenied},  // DOS never renames over a file
    {ERROR_ALREADY_EXISTS, DosError::AccessDenied},
    {ERROR_CANNOT_MAKE, DosError::AccessDenied},
    {ERROR_DELETE_PENDING, DosError::AccessDenied},
    {ERROR_USER_MAPPED_FILE, DosError::AccessDenied},
    {ERROR_PRIVILEGE_NOT_HELD, DosError::AccessDenied},
    {ERROR_INVALID_NAME, DosError::FileNotFound},  // no file can have that name
    {ERROR_DIRECTORY, DosError::PathNotFound},
    {ERROR_BAD_PATHNAME, DosError::PathNotFound},
    {ERROR_BAD_NETPATH, DosError::PathNotFound},
    {ERROR_BAD_NET_NAME, DosError::PathNotFound},
    {ERROR_HANDLE_EOF, DosError::DiskReadError},
    {ERROR_HANDLE_DISK_FULL, DosError::DiskWriteError},
    {ERROR_DISK_FULL, DosError::DiskWriteError},
    {ERROR_DISK_QUOTA_EXCEEDED, DosError::DiskWriteError},
    {ERROR_FILE_TOO_LARGE, DosError::DiskWriteError},
    {ERROR_BROKEN_PIPE, DosError::DiskWriteError},
    {ERROR_NO_DATA, DosError::DiskWriteError},  // the reader closed the pipe
    {ERROR_PIPE_NOT_CONNECTED, DosError::DiskWriteError},
};

// Windows' own words for the error, without the line end it puts after them.
// Some of its messages run to several hundred characters, and FormatMessage
// gives none of a message that does not fit.
std::string WindowsReason(DWORD code) {
  char text[1024];
  DWORD n =
      Host::Sys.FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, code, text, sizeof text);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
  if (n == 0) n = static_cast<DWORD>(std::snprintf(text, sizeof text, "Windows error %lu", code));
  return std::string(text, n);
}

uint8_t DosCodeOf(DWORD code, HostOp op) {
  if (code <= 18) return static_cast<uint8_t>(code);
  if (code <= 31) return static_cast<uint8_t>(DosError::WriteProtected + (code - ERROR_WRITE_PROTECT));
  for (const Mapping& m : Mappings)
    if (m.Win32 == code) return m.Dos;
  if (code == ERROR_IO_DEVICE)
    return op == HostOp::Read    ? DosError::ReadFault
           : op == HostOp::Write ? DosError::WriteFault
                                 : DosError::GeneralFailure;
  return DosError::GeneralFailure;
}

}  // namespace

// Windows itself tells a missing directory of the path (3) from a missing
// file (2).
HostResult DosErrorFromHost(int hostError, HostOp op, bool) {
  DWORD code = static_cast<DWORD>(hostError);
  return HostResult(DosCodeOf(code, op), WindowsReason(code));
}
