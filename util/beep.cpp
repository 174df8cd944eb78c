/*
 * Starts the tone, waits, then silences it before returning.
 */
#include "util/beep.h"

#include "platform/runtime/speaker.h"

void Beep() {
  Sound(1000);
  Delay(100);
  NoSound();
}
