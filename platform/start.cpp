#include "platform/start.h"

#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/host.h"

void StartRunTime(int argc, char** argv) {
  ResetScreen();
  Host::InstallBreakHandlers();
  SetCommandLine(argc, argv);
}
