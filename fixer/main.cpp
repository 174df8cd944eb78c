// moralfix: sets the morale of every planet in PLANETS.VT to 100, after the
// start routines of the game's modules have run.
#include "fixer/program.h"

int main(int argc, char** argv) { RunProgram(argc, argv); }
