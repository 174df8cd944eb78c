// Runs in one game folder take turns on a named mutex, which leaves no file
// there and which Windows lets go of when the process ends. Its name is the
// folder's own key, its volume's serial number and its file ID, so that
// every spelling of the folder (an 8.3 short name, a subst drive, a
// junction, a path of any length) gives the one name. Nothing else in a
// Windows run needs the owner of the game folder: the process works as the
// user who started it.
#include <cstdio>
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/win32/host_calls.h"

namespace Host {

HostResult WorkAsDirectoryOwner() { return 0; }
std::string WorkingAs() { return {}; }

void GuardStandardStreams() {}

namespace {

// The current folder's key, from a handle of the folder itself.
HostResult FolderKey(std::string& key) {
  constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE folder = Sys.CreateFileW(L".", FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return LastDosError(HostOp::Other);
  BY_HANDLE_FILE_INFORMATION info;
  HostResult code = Sys.GetFileInformationByHandle(folder, &info) ? HostResult() : LastDosError(HostOp::Other);
  Sys.CloseHandle(folder);
  if (code != 0) return code;
  char text[48];
  std::snprintf(text, sizeof text, "moralfix-lock-%08lx-%08lx%08lx", info.dwVolumeSerialNumber, info.nFileIndexHigh,
                info.nFileIndexLow);
  key = text;
  return 0;
}

// The mutex, in Global\, which every session sees, so that a task that runs
// in session 0 and a run in a console take turns; whoever made it, everyone
// may wait on it (and may do nothing else with it). Where the process may
// not create or open it there (a policy that keeps it out of the global
// namespace, or an object of that name that another program made and shut
// to others), it takes Local\, its own session's: runs in that session still
// take turns, but not with the runs of other sessions.
HANDLE OpenLock(const std::string& key) {
  SECURITY_ATTRIBUTES security{sizeof security, nullptr, FALSE};
  PSECURITY_DESCRIPTOR everyone = nullptr;
  // Without it, the mutex has the default security of the user who made it.
  if (Sys.SecurityDescriptorFromText("D:(A;;0x00100001;;;WD)", SDDL_REVISION_1, &everyone, nullptr))
    security.lpSecurityDescriptor = everyone;
  HANDLE mutex = Sys.CreateMutexExA(&security, ("Global\\" + key).c_str(), 0, SYNCHRONIZE);
  if (mutex == nullptr && ::GetLastError() == ERROR_ACCESS_DENIED)
    mutex = Sys.CreateMutexExA(&security, ("Local\\" + key).c_str(), 0, SYNCHRONIZE);
  DWORD error = ::GetLastError();
  if (everyone != nullptr) Sys.LocalFree(everyone);
  ::SetLastError(error);
  return mutex;
}

}  // namespace

HostResult LockCurrentDirectory(uint32_t waitMilliseconds, bool& locked) {
  locked = false;
  std::string key;
  if (HostResult code = FolderKey(key); code != 0) return code;
  HANDLE mutex = OpenLock(key);
  if (mutex == nullptr) return LastDosError(HostOp::Other);
  // Held until the process ends; Windows lets go of it then. The wait is
  // cut in steps, so that a break ends it within one.
  for (uint32_t waited = 0;; waited += 50) {
    DWORD got = Sys.WaitForSingleObject(mutex, 50);
    // An owner that ended without letting go leaves the mutex to the next.
    if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
      locked = true;
      return 0;
    }
    if (got != WAIT_TIMEOUT) return LastDosError(HostOp::Other);
    if (BreakFlag != 0) return 0;
    if (waited >= waitMilliseconds)
      return Failure(DosError::AccessDenied, "another run has held it for " + WaitText(waitMilliseconds));
  }
}

}  // namespace Host
