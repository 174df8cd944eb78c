// moralfix --check: a look at the game that says what a run would do and
// changes nothing.
#pragma once

// Whether any word of the command line is "--check", wherever it stands: a
// look at the run that the rest of the line would start.
bool LookAsked(int argc, char** argv);
// Puts the overlay in front of the host, so that the start-up and the morale
// run that follow change nothing, and reports when they end.
void StartLook();
// From here on a heap that runs out, even before the look starts and where
// the look's reserve leaves no room for its report, ends the look with 203
// and the line that says a run would.
void PrepareLookOfExhaustedHeap();
