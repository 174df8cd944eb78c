/*
 * Readies the process in order: streams, screen, break handling and command line first, then the
 * directory owner's rights, then the lock. A code from either of the last two steps ends the run.
 */
#include "platform/start.h"

#include <string>

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/run_time.h"

bool DirectoryLocked;
uint32_t LockWaitMilliseconds = 60000;

void StartRunTime(int argc, char** argv) {
  Host::GuardStandardStreams();
  ResetScreen();
  Host::InstallBreakHandlers();
  SetCommandLine(argc, argv);
  if (uint8_t code = Host::WorkAsDirectoryOwner(); code != 0) {
    SayWhatFailed("work as the owner of the game directory", Host::LastFailure.Reason);
    RunError(code);
  }
  uint8_t code = Host::LockCurrentDirectory(LockWaitMilliseconds, DirectoryLocked);
  // Looked at before the code, so that a break during the wait comes ahead of the lock's own
  // failure.
  CheckBreak();
  if (code != 0) {
    SayWhatFailed("lock the game directory", Host::LastFailure.Reason);
    RunError(code);
  }
}
