/*
 * Brings the process up in a fixed order, ending the run with the host's code if a step that
 * reports one fails.
 */
#include "platform/runtime/start.h"

#include <string>

#include "platform/runtime/command_line.h"
#include "platform/runtime/console.h"
#include "platform/host/host.h"
#include "platform/runtime/run_time.h"

bool DirectoryLocked;
uint32_t LockWaitMilliseconds = 60000;

void StartRunTime(int argc, char** argv) {
  Host::Vfs->GuardStandardStreams();
  ResetScreen();
  Host::Vfs->InstallBreakHandlers();
  SetCommandLine(argc, argv);
  if (HostResult code = Host::Vfs->WorkAsDirectoryOwner(); code != 0) {
    SayWhatFailed("work as the owner of the game directory", code.FullReason());
    RunError(code);
  }
  SetAsideHeapReserves();
  HostResult code = Host::Vfs->LockCurrentDirectory(LockWaitMilliseconds, DirectoryLocked);
  // Looked at before the lock's result, so that a break during the wait ends the run as a break,
  // not as a failed lock.
  CheckBreak();
  if (code != 0) {
    SayWhatFailed("lock the game directory", code.FullReason());
    RunError(code);
  }
}
