#include "platform/runtime/speaker.h"

#include "platform/host/host.h"
#include "platform/runtime/console.h"

namespace {
// The frequency of the tone switched on and not yet sounded, 0 for none.
uint16_t PendingTone;
}  // namespace

void Sound(uint16_t hertz) { PendingTone = hertz; }

void NoSound() { PendingTone = 0; }

// The speaker sounds between on and off, so the wait after the tone's start
// is the tone's length. A break during the wait ends the program after it.
void Delay(uint16_t milliseconds) {
  if (PendingTone == 0) {
    Host::Vfs->Sleep(milliseconds);
  } else {
    uint16_t hertz = PendingTone;
    PendingTone = 0;
    Host::Vfs->Tone(hertz, milliseconds);
  }
  CheckBreak();
}
