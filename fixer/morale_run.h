// The fixer's own work: the morale of every planet set to 100.
#pragma once

#include <cstdint>

inline constexpr uint8_t FixedMorale = 100;

// Prints the banner, then fixes the planets one by one; ends the program.
[[noreturn]] void MoraleRun();
