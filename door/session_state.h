// The door session's two records, which the debug log reads as well as the
// door session that fills them (door/session.cpp defines them).
#pragma once

#include <cstdint>

#include "platform/runtime/short_string.h"

// The door session as the board hands it over. Fields without a name of
// their own are named by their place in the record; nothing in this program
// reads them, but their values after start-up are fixed.
struct SessionStateRecord {
  uint8_t Field1;
  uint8_t Field2;
  uint8_t Field3;
  uint8_t Field4;
  uint8_t Field5;
  uint8_t Field6;
  uint8_t Field7;
  uint8_t Field8;
  uint8_t Field9;
  int32_t LockedBaud;
  int32_t Baud;
  bool UseSessionBaud;
  ShortString<7> Field13;  // "Local"
  uint16_t Field14;
  ShortString<5> Field15;  // "1"
  uint8_t Field16;
  uint8_t Field17;
  uint8_t Field18;
  int32_t StartSecondOfDay;
  uint32_t Field20;
  uint8_t Field21;
  uint8_t Field22;
  uint8_t Field23;
  uint8_t Field24;
  bool DebugMode;
  int32_t StartSeconds;
};
extern SessionStateRecord SessionState;

// A replaceable procedure taking one value of 16 bits; nothing calls it.
using SessionProcedure = void (*)(uint16_t);

struct SessionSettingsRecord {
  SessionProcedure SessionHook;
  ShortString<80> BbsName;
  uint8_t Field3;
  uint8_t Field4;
  uint8_t Field5;
  int16_t TimeLimitMinutes;
  uint8_t Field7;
  uint8_t Field8;
  uint8_t Field9;
  uint16_t Field10;
  ShortString<80> StartTimeText;
  uint8_t Field12;
  bool RipForced;
  uint8_t Field14;
  uint8_t Field15;
  bool GSwitchFlag;
  int32_t BaudInEffect;
  int32_t ASwitchValue;
  int32_t EndMinute;
  bool Field20;  // UseSessionBaud after the command line
  uint8_t NSwitchValue;
  ShortString<64> DropFilePath;
  uint8_t Field23;
  ShortString<8> Field24;  // ">-<|"
  ShortString<36> SysopName;
};
extern SessionSettingsRecord SessionSettings;
