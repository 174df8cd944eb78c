// startup-state: runs the start-up sequence of moralfix, then prints the
// module variables instead of fixing the planets. A test and checking tool.
#include "fixer/startup.h"
#include "tools/state_dump.h"
#include "platform/runtime/run_time.h"
#include "platform/runtime/start.h"

int main(int argc, char** argv) {
  StartRunTime(argc, argv);
  RunStartUp();
  DumpGameDataState();
  DumpDoorState();
  DumpMachineState();
  Halt(0);
}
