/*
 * Turns each tone into one host bell, whatever its pitch.
 */
#include "platform/speaker.h"

#include "platform/host.h"

void Sound(uint16_t) { Host::Bell(); }

void NoSound() {}

void Delay(uint16_t milliseconds) { Host::Sleep(milliseconds); }
