#include "calendar/calendar.h"

int32_t DaysSince1970(uint16_t, uint16_t, uint16_t) { return 0; }
int32_t DaysToday() { return 0; }
int32_t SecondsOfDay() { return 0; }
int32_t SecondsSince1970() { return 0; }
