// Day and second counts on the game's own scale: day 1 is 1 January 1970 (the
// day of the month is added unchanged), and every year divisible by 4 is a
// leap year. Counts are signed 32-bit.
#pragma once

#include <cstdint>

// The day count of a date; 0 for any year before 1970.
int32_t DaysSince1970(uint16_t year, uint16_t month, uint16_t day);
// The day count of today's date.
int32_t DaysToday();
// Seconds since midnight, 0 to 86399.
int32_t SecondsOfDay();
// Days times 86400 plus the seconds of the day, both from one reading of the
// clock. Past 18 January 2038, 03:14:07 the count wraps around modulo 2^32.
int32_t SecondsSince1970();
