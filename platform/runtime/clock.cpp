/*
 * Asks the reader in ClockSource for the time, else the host.
 */
#include "platform/runtime/clock.h"

#include "platform/host/host.h"

ClockReader ClockSource;

DosDateTime ReadClock() { return ClockSource != nullptr ? ClockSource() : Host::Vfs->LocalClock(); }
