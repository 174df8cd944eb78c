// The run time's conversion of text to a whole number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// An optional "+" or "-", then decimal digits in the signed 32-bit range, or
// "$" and hexadecimal digits that fit in 32 bits (two's complement; the sign
// then negates). Anything else is no number.
std::optional<int32_t> ParseInteger(std::string_view text);
