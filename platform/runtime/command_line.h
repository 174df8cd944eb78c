// The command line as DOS gives it: a command tail of at most 127
// characters, split into arguments at every character from 0 to 32.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/short_string.h"

// "-C DIR" as the first two arguments (-C exactly, as make -C and git -C
// have it): the program works in DIR as if started there, and the rest of
// the command line is the command line. Taking them changes nothing yet.
void TakeDirectoryArguments(int argc, char** argv);
// The host's command tail without the arguments taken.
std::string HostCommandTail(int argc, char** argv);
// Enters the directory that -C named, once the program's own path is known,
// before anything else of the run; one that cannot be entered ends the run
// with 3 (missing) or 5 (refused). Nothing without -C.
void EnterAskedDirectory(int argc, char** argv);

// Joins the host's arguments by single spaces into the command tail, cut at
// 127 characters; argument 0 becomes the program's absolute path.
void SetCommandLine(int argc, char** argv);
// For tests: the tail and the program path as given.
void SetCommandTail(std::string_view tail, std::string_view programPath);

int ParamCount();
// Argument n counted from 1; argument 0 the program's own path.
String ParamStr(int n);
