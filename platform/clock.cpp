/*
 * Reads the clock through ClockSource when set, else the host's.
 */
#include "platform/clock.h"

#include "platform/host.h"

ClockReader ClockSource;

DosDateTime ReadClock() { return ClockSource != nullptr ? ClockSource() : Host::LocalClock(); }
