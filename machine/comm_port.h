// Handing an open serial port back to the machine at the end of the program.
#pragma once

#include <cstdint>

extern bool PortOpen;

void StartCommPort();
void CommPortExit();
void RestoreCommPort();
