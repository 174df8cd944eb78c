/*
 * Converts text to a signed 32-bit number in one pass, gathering the value in 64 bits so that the
 * range check after each digit sees it before it can wrap.
 */
#include "platform/runtime/number.h"

std::optional<int32_t> ParseInteger(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  uint64_t value = 0;
  if (text[i] == '$') {
    if (++i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
      char c = text[i];
      unsigned digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return std::nullopt;
      value = value * 16 + digit;
      if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    // Hexadecimal is a 32-bit pattern taken as two's complement.
    uint32_t bits = static_cast<uint32_t>(value);
    // "-$1" gives the bits FFFFFFFF, which is -1; the unsigned subtraction wraps where a signed
    // one could overflow.
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
  }
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // The limit is one above the largest positive value, since "-2147483648" is valid; the sign
    // decides after the loop.
    if (value > 2147483648ull) return std::nullopt;
  }
  if (!negative && value > 2147483647ull) return std::nullopt;
  return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : static_cast<int32_t>(value);
}
