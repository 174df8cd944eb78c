// The run time's pseudo-random generator.
#pragma once

#include <cstdint>

// Seeds the generator from the time of day (hours, minutes, seconds and
// hundredths of the clock).
void Randomize();
// A whole number from 0 to n - 1; 0 when n is 0.
uint16_t Random(uint16_t n);
