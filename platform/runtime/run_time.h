// The end sequence of the program and the run-time error line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/place.h"

namespace Host {
struct Services;
}

// The program-wide exit hook: one slot holding an exit routine, or none. A
// module that wants to run at the end saves the slot's content, puts its own
// routine in, and puts the saved content back when its routine is called.
using ExitRoutine = void (*)();
extern ExitRoutine ExitHook;

// The place that the error line names for a call in the program.
struct ErrorPlace {
  uint16_t File;
  uint16_t Line;
};

// What the end sequence has recorded, for the exit routines to look at: the
// exit status, and for a run-time error the place of the failing call.
extern uint8_t ExitCode;
extern bool ErrorPending;
extern ErrorPlace ErrorAt;

// Whether the end sequence writes the run-time error line; a look, whose
// report says what the run would meet, turns it off, since the line names a
// place in the program and not in the game.
extern bool ShowErrorLine;

// What failed, said on standard error as the last line of a run that ends
// with a status other than 0, after the run-time error line:
// "moralfix: <what>: <why> (status N)", or "moralfix: <what> (status N)"
// without a reason. A routine about to end the run says it first; the last
// one said counts.
void SayWhatFailed(std::string_view what, std::string_view why = {});

// A name for that line (the game directory, a file the host found, a
// directory from the command line): one that would take more than
// LongestShownName characters there, its bytes below 32 and above 126 as
// \xNN, keeps as much of its start and of its end as fits around NameCut,
// in whole bytes; a shorter one stays as it is. The reason and the status
// are never shortened.
inline constexpr std::size_t LongestShownName = 2048;
inline constexpr char NameCut[] = "...";
std::string ShortenedName(std::string_view name);

// Writes that line now, with the status given, for a program that ends
// otherwise than through the end sequence (the look).
void WriteFailureLine(uint8_t status);

// The same line for the program's own answers (help, version), which work
// in no game directory and end otherwise than through the end sequence:
// "moralfix: <what>: <why> (status N)".
void WriteAnswerFailureLine(uint8_t status, std::string_view what, std::string_view why);

// DOS's run-time error for a heap that has no room left.
inline constexpr uint8_t HeapExhaustedCode = 203;

// From here on an allocation that cannot be had (a limit on the process's
// memory) ends the program as run-time error 203, with its error line and
// its line, through the end sequence, and allocates nothing more: its lines
// are made beforehand. The place in the error line is the run time's heap
// handler's, whichever allocation failed.
void TakeOverHeapExhaustion();
// Once the run is in its game directory as the user it works as: makes the
// line that says the heap is exhausted (before it, the line names no game
// directory), and sets aside a little of the heap for a look's report; a
// reserve that cannot be had ends the program so at once.
void SetAsideHeapReserves();
// For a look: the end for an exhausted heap writes its output (a line of
// static storage, without its line end) to standard output in place of the
// look's report, and no error line, and ends through the host given, the
// one behind the look. Once the look reports, the first such end makes its
// report in the room the reserve leaves.
void PrepareHeapExhaustedLook(const Host::Services& host, std::string_view output, bool reports);

// Ends the program with an exit status through the end sequence.
[[noreturn]] void Halt(uint8_t status);

// Ends the program as a run-time error: the end sequence, then the line
// "Runtime error NNN at SSSS:OOOO." on standard error. The place is the
// number of the source file and the line of the failing call.
[[noreturn]] void RunError(uint8_t code, Place where = Place::current());

ErrorPlace PlaceOf(const Place& where);
// The number of a source file of the program in the error line: its place
// in the program's list of sources. A file that is not listed gets a number
// from its name with the high bit set.
uint16_t SourceFileNumber(std::string_view path);
