// Runs in one game directory take turns: a named mutex keyed by the
// directory's full path, which leaves no file there and which Windows lets
// go of when the process ends. Nothing else in a Windows run needs the
// owner of the game directory: the process works as the user who started it.
#include <string>

#include "platform/host/ascii.h"
#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/win32/host_calls.h"

namespace Host {

uint8_t WorkAsDirectoryOwner() { return 0; }
std::string WorkingAs() { return {}; }

void GuardStandardStreams() {}

std::string CurrentDirectoryName() {
  char buffer[MAX_PATH];
  DWORD n = Sys.GetCurrentDirectoryA(sizeof buffer, buffer);
  if (n == 0 || n >= sizeof buffer) return ".";
  return std::string(buffer, n);
}

uint8_t EnterDirectory(const char* path) {
  if (Sys.SetCurrentDirectoryA(path)) return 0;
  // What is missing is a directory, whichever part of the path it is.
  DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) error = ERROR_PATH_NOT_FOUND;
  return DosErrorFromHost(static_cast<int>(error), HostOp::Other);
}

uint8_t LockCurrentDirectory(uint32_t waitMilliseconds, bool& locked) {
  locked = false;
  // A mutex name may hold no backslash, and names differ in case where
  // Windows paths do not.
  std::string name = "Local\\moralfix-lock:";
  for (char c : CurrentDirectoryName()) name += c == '\\' ? '/' : UpCase(c);
  HANDLE mutex = Sys.CreateMutexA(nullptr, FALSE, name.c_str());
  if (mutex == nullptr) return LastDosError(HostOp::Other);
  // Held until the process ends; Windows lets go of it then.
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
