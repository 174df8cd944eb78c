// The run time's own start: the console bound to a blank screen, break and
// broken-pipe handling taken over, the command line read. The entry of each
// program calls it first.
#pragma once

void StartRunTime(int argc, char** argv);
