// Handing an open serial port back to the machine at the end of the program.
// The port itself is opened by door session code outside this program; that
// side fills in the port's fields below before it sets PortOpen. Nothing in
// this program opens it: PortOpen stays false for the whole run, and the
// restore at the end does nothing.
#pragma once

#include <cstdint>

#include "platform/runtime/run_time.h"

extern bool PortOpen;             // true while a session holds the port
extern uint16_t PortBase;         // I/O address of the UART's first register
extern uint8_t PortIrq;           // the line on the first interrupt controller, 0..7
extern uint32_t SavedPortVector;  // what vector PortIrq + 8 held before, segment:offset
extern uint8_t SavedIER;          // interrupt-enable register (base + 1) as found
extern uint8_t SavedMCR;          // modem-control register (base + 4) as found
extern uint8_t SavedLCR;          // line-control register (base + 3) as found
extern ExitRoutine SavedExitHook;
// Settings of the side that opens the port; given start values only.
extern uint8_t PortSettings[4];

// The serial-port module's start routine: CommPortExit into the exit hook,
// the port closed, the settings' start values.
void StartCommPort();
// The exit routine: the restore, then the exit hook as it was found.
void CommPortExit();
void RestoreCommPort();
