// The run time's own start: the console bound to a blank screen, break and
// broken-pipe handling taken over, the command line read; then, before any
// file is touched, a run as root in a game directory of another user's
// takes that user's ids, and the run takes its turn in the game directory.
// The entry of each program calls it first.
#pragma once

#include <cstdint>

// How long a run waits for another run in the same game directory: 60 s;
// the fault tests wait less.
extern uint32_t LockWaitMilliseconds;

void StartRunTime(int argc, char** argv);

// False when the game directory's file system cannot lock: the run goes on
// without taking turns.
extern bool DirectoryLocked;
