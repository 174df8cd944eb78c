// Whether the program runs under a multitasker, and which kind.
#pragma once

#include <cstdint>

extern uint8_t MultitaskerKind;  // 2 time-slice release, 1 DESQview, 0 neither

// The multitasker module's start routine: the probe.
void StartMultitasker();
void ProbeMultitasker();
