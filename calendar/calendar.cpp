#include "calendar/calendar.h"

#include "platform/runtime/clock.h"

namespace {
// Month lengths, entries 1..12, filled anew for the year being counted.
uint16_t MonthDays[13];

void FillMonthDays(uint16_t year) {
  static constexpr uint16_t common[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) MonthDays[month] = common[month];
  if (year % 4 == 0) MonthDays[2] = 29;
}

int32_t SecondsOfTime(const DosDateTime& now) {
  return int32_t{now.Hour} * 3600 + int32_t{now.Minute} * 60 + int32_t{now.Second};
}

int32_t DaysOfDate(const DosDateTime& now) { return DaysSince1970(now.Year, now.Month, now.Day); }
}  // namespace

int32_t DaysSince1970(uint16_t year, uint16_t month, uint16_t day) {
  if (year < 1970) return 0;
  FillMonthDays(year);
  int32_t days = 0;
  for (uint16_t y = 1970; y < year; ++y) days += y % 4 == 0 ? 366 : 365;
  // The clock never gives a month above 12; such a month counts the whole
  // year's months and no more.
  for (uint16_t m = 1; m < month && m <= 12; ++m) days += MonthDays[m];
  return days + day;
}

int32_t DaysToday() { return DaysOfDate(ReadClock()); }

int32_t SecondsOfDay() { return SecondsOfTime(ReadClock()); }

int32_t SecondsSince1970() {
  // One reading for both halves: read apart, a call in the last instant before
  // midnight would join the old day's seconds with the new day's date.
  DosDateTime now = ReadClock();
  // Unsigned, so that a count past 2038 wraps as the 32-bit count always has.
  uint32_t seconds = static_cast<uint32_t>(DaysOfDate(now)) * 86400u + static_cast<uint32_t>(SecondsOfTime(now));
  return static_cast<int32_t>(seconds);
}
