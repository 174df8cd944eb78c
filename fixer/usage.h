// The program's own answers: --help or /? prints the usage, --version the
// version, where the command line is that one word beside -C DIR
// (platform/runtime/command_line.h tells; --check, the look, is
// fixer/check.h's).
#pragma once

// When the command line asks for one of them, prints its text and ends the
// process with 0, or with the DOS code of a failed write; otherwise returns.
// It runs before the run time starts, so it touches no file, no screen and
// no lock.
void AnswerHelpOrVersion();
