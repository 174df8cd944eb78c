// Day and second counts on the game's scale: day 1 is 1 January 1970.
#pragma once

#include <cstdint>

int32_t DaysSince1970(uint16_t year, uint16_t month, uint16_t day);
int32_t DaysToday();
int32_t SecondsOfDay();
int32_t SecondsSince1970();
