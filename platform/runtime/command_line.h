// The command line as DOS gives it: a command tail of at most 127
// characters, split into arguments at every character from 0 to 32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/short_string.h"

// The program's own options, at the start of the command line in any
// order: -C DIR (work in DIR, as make -C and git -C have it; each one
// entered in turn), --check (a look), and, alone or with -C DIR, --help,
// /? or --version. They match exactly, and on Windows only as typed
// without quotes. The first other word begins the door's switches, the
// rest of the command line. Taking them changes nothing yet.
enum class OwnAnswer : uint8_t { None, Help, Version };
void TakeOwnOptions(int argc, char** argv);
// The help or version that the command line asks for, if any.
OwnAnswer AnswerAsked();
// Whether any word of the command line is this one: any argument split at
// every character from 0 to 32 as the door splits its tail (on Windows,
// the command line as typed too), wherever it stands and however long the
// line, before the tail is cut.
bool WordOnCommandLine(int argc, char** argv, std::string_view word);
// The host's command tail without the options taken.
std::string HostCommandTail(int argc, char** argv);
// Enters the directories that -C named, once the program's own path is
// known, before anything else of the run; one that cannot be entered ends
// the run with 3 (missing) or 5 (refused), and so does a -C without one.
// Nothing without -C.
void EnterAskedDirectory(int argc, char** argv);

// Joins the host's arguments by single spaces into the command tail, cut at
// 127 characters; argument 0 becomes the program's absolute path.
void SetCommandLine(int argc, char** argv);
// For tests: the tail and the program path as given.
void SetCommandTail(std::string_view tail, std::string_view programPath);

int ParamCount();
// Argument n counted from 1; argument 0 the program's own path.
String ParamStr(int n);
