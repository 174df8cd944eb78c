// The DOS clock: local date and time of day, both from one instant.
#pragma once

#include <cstdint>

struct DosDateTime {
  uint16_t Year = 0;
  uint16_t Month = 0;      // 1..12
  uint16_t Day = 0;        // 1..31
  uint16_t DayOfWeek = 0;  // 0 Sunday
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Hundredths = 0;
};

// Reads the clock once; a routine that needs the date and the time takes both
// from one reading, so that no result joins one day's time with the next
// day's date.
DosDateTime ReadClock();

// Tests may stand the clock still: a slot holding the reader, the host's
// clock when empty.
using ClockReader = DosDateTime (*)();
extern ClockReader ClockSource;
