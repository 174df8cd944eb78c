// The PC speaker and the run time's wait.
#pragma once

#include <cstdint>

void Sound(uint16_t hertz);
void NoSound();
void Delay(uint16_t milliseconds);
