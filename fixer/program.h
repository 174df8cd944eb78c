// What moralfix does, from its command line to its end, as one routine: the
// program's entry calls it, and so does the fault tests' runner, so that
// every call a run can make is one the fault tests can fail.
#pragma once

// The program's own options; help or version, answered without entering a
// directory; -C's directories entered; a look put in front of the host
// where --check asks for one; the run time, the start-up and the morale
// run. It ends the process.
[[noreturn]] void RunProgram(int argc, char** argv);
