// The program's own options: a whole command line of exactly --help or /?
// prints the usage, --version the version (--check, the look, is
// fixer/check.h's). Every other command line is the door's switches.
#pragma once

// When the command line is one of the three, prints its text and ends the
// process with 0, or with the DOS code of a failed write; otherwise returns.
// It runs before the run time starts, so it touches no file, no screen and
// no lock.
void AnswerHelpOrVersion(int argc, char** argv);
