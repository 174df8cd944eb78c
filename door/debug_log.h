// DEBUG.LOG: what a program of the game was told on its command line, one
// line at a time, the file opened and closed around each line so that the log
// survives an abrupt end up to its last line.
#pragma once

#include "platform/runtime/short_string.h"

// Adds a line at the end of a text file, creating the file when it is
// missing; does nothing for an empty file name. A byte 26 among the file's
// last 128 bytes cuts it there first; nothing else of the file is read.
void AppendLine(String fileName, String line);
// Adds a line to DEBUG.LOG while debug mode is on.
void DebugLog(String line);
// "Mar 05 09:07:03": month, day, hour, minute and second of one reading of
// the clock.
String Timestamp();
