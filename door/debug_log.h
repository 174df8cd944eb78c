// DEBUG.LOG: what a program of the game was told on its command line.
#pragma once

#include "platform/short_string.h"

extern const ShortString<3> MonthNames[13];  // entries 1..12

void AppendLine(String fileName, String line);
void DebugLog(String line);
String Timestamp();
