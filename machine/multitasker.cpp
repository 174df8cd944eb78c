#include "machine/multitasker.h"

#include "machine/pc.h"

uint8_t MultitaskerKind;

namespace {
// The multiplex interrupt's time-slice release: AL 00h when served. Where it
// is served it also gives the rest of the time slice away.
bool TimeSliceReleaseAnswers() {
  Registers regs;
  regs.AX = 0x1680;
  Intr(0x2F, regs);
  return regs.AL() == 0x00;
}

// DESQview's installation check is a set-date call with the year "DE" and
// month and day "SQ"; plain DOS refuses the date with AL FFh and changes
// nothing.
bool DesqviewAnswers() {
  Registers regs;
  regs.AX = 0x2B01;
  regs.CX = 0x4445;
  regs.DX = 0x5351;
  Intr(0x21, regs);
  return regs.AL() != 0xFF;
}
}  // namespace

void StartMultitasker() { ProbeMultitasker(); }

void ProbeMultitasker() {
  if (TimeSliceReleaseAnswers()) {
    MultitaskerKind = 2;
    return;
  }
  MultitaskerKind = DesqviewAnswers() ? 1 : 0;
}
