#include "fixer/program.h"

#include "fixer/check.h"
#include "fixer/morale_run.h"
#include "fixer/startup.h"
#include "fixer/usage.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/run_time.h"
#include "platform/runtime/start.h"

void RunProgram(int argc, char** argv) {
  // A heap that runs out ends the program with 203 and says so.
  TakeOverHeapExhaustion();
  // A look whose heap runs out says what a run would, from here on.
  bool look = LookAsked(argc, argv);
  if (look) PrepareLookOfExhaustedHeap();
  // The program's own options first: help and version answer without
  // entering DIR; all else works in it.
  TakeOwnOptions(argc, argv);
  AnswerHelpOrVersion();
  EnterAskedDirectory(argc, argv);
  // A look (--check anywhere) runs the same start-up and morale run, with
  // every change kept in memory.
  if (look) StartLook();
  StartRunTime(argc, argv);
  // Every run sets aside the room a look keeps its files in, look or not,
  // once the line that tells of an exhausted heap names its directory.
  Overlay::SetAsideRoom();
  RunStartUp();
  MoraleRun();
}
