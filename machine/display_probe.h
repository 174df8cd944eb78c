// Whether the console shows through a monochrome or a colour adapter.
#pragma once

#include <cstdint>

extern uint8_t DisplayKind;  // 0 monochrome (text memory at B000h), 1 colour (B800h)
// Set once by the utilities module's start and never changed; nothing in
// this program reads it.
extern uint8_t UtilitiesFlag;

// The utilities module's start routine: its flag, then the probe.
void StartUtilities();
// Writes a test character under the cursor and looks for it in both text
// memories; prints a line with what it found when neither shows it.
void ProbeDisplay();
