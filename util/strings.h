// Routines over ShortString texts shared by the configuration reader, the
// command line reader and the debug log. Texts come in by value and go out as
// new texts of capacity 255.
#pragma once

#include <cstdint>

#include "platform/runtime/short_string.h"

String UpperCase(String text);
String RemoveSpaces(String text);
String RemoveChar(String text, char ch);
String LeftPart(String text, uint8_t count);
String CleanText(String text);
String IntToStr(int32_t value);
String TwoDigits(int16_t value);
int32_t StrToInt(String text);
bool IsYes(String text);
String AddBackslash(String text);
