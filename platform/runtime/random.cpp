/*
 * Keeps one 32-bit state that each draw steps forward; until Randomize is called it starts from 0,
 * so the sequence repeats from run to run.
 */
#include "platform/runtime/random.h"

#include "platform/runtime/clock.h"

namespace {
uint32_t RandSeed;
}  // namespace

void Randomize() {
  DosDateTime now = ReadClock();
  RandSeed = static_cast<uint32_t>(now.Hour) << 24 | static_cast<uint32_t>(now.Minute) << 16 |
             static_cast<uint32_t>(now.Second) << 8 | now.Hundredths;
}

uint16_t Random(uint16_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  // The top half of the product scales the state: 0x80000000 with n = 10 gives 5.
  return static_cast<uint16_t>((static_cast<uint64_t>(RandSeed) * n) >> 32);
}
