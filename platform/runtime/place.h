// The place of a call in the program, for the run-time error line.
#pragma once

#include <cstdint>

// std::source_location is what this is, but clang 14 cannot build it with
// Debian's standard library; the compilers' own builtins give the same: used
// as a default argument, current() names the line of the caller.
struct Place {
  const char* File = "";
  uint_least32_t Line = 0;

  static constexpr Place current(const char* file = __builtin_FILE(), uint_least32_t line = __builtin_LINE()) noexcept {
    return {file, line};
  }
  constexpr const char* file_name() const noexcept { return File; }
  constexpr uint_least32_t line() const noexcept { return Line; }
};
