// Whether the console shows through a monochrome or a colour adapter.
#pragma once

#include <cstdint>

extern uint8_t DisplayKind;  // 0 monochrome, 1 colour

// The utilities module's start routine: its flag, then the probe.
void StartUtilities();
void ProbeDisplay();
