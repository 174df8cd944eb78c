// The DOS clock: local date and time of day, both from one instant.
#pragma once

#include "platform/host/host.h"

// Reads the clock once; a routine that needs the date and the time takes both
// from one reading, so that no result joins one day's time with the next
// day's date.
DosDateTime ReadClock();

// Tests may stand the clock still: a slot holding the reader, the host's
// clock when empty.
using ClockReader = DosDateTime (*)();
extern ClockReader ClockSource;
