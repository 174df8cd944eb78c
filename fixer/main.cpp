// moralfix: sets the morale of every planet in PLANETS.VT to 100, after the
// start routines of the game's modules have run.
#include "fixer/morale_run.h"
#include "fixer/startup.h"
#include "fixer/usage.h"
#include "platform/runtime/start.h"

int main(int argc, char** argv) {
  AnswerHelpOrVersion(argc, argv);
  StartRunTime(argc, argv);
  RunStartUp();
  MoraleRun();
}
