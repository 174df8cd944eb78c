// ShortString: the run time's counted text, a length byte followed by a fixed
// number of characters, laid out in records exactly as it is in the files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <type_traits>

template <std::size_t N>
struct ShortString {
  static_assert(N >= 1 && N <= 255, "a ShortString holds 1 to 255 characters");
  static constexpr std::size_t Capacity = N;

  uint8_t Length = 0;
  char Chars[N] = {};

  constexpr ShortString() = default;
  // Assigning a longer text keeps its first N characters.
  constexpr ShortString(std::string_view text) { Assign(text); }
  constexpr ShortString(const char* text) { Assign(std::string_view(text)); }
  template <std::size_t M>
  constexpr ShortString(const ShortString<M>& other) {
    Assign(other.View());
  }

  constexpr void Assign(std::string_view text) {
    Length = static_cast<uint8_t>(std::min(text.size(), N));
    for (std::size_t i = 0; i < Length; ++i) Chars[i] = text[i];
  }
  constexpr std::string_view View() const { return {Chars, Length}; }
  constexpr std::size_t size() const { return Length; }
  constexpr bool empty() const { return Length == 0; }
  // Characters are counted from 1, as the game's routines count them.
  constexpr char At(std::size_t position) const { return Chars[position - 1]; }
  // Appends within the capacity; what does not fit is dropped.
  constexpr void Append(std::string_view text) {
    std::size_t room = N - Length;
    std::size_t n = std::min(room, text.size());
    for (std::size_t i = 0; i < n; ++i) Chars[Length + i] = text[i];
    Length = static_cast<uint8_t>(Length + n);
  }
  constexpr void Append(char c) { Append(std::string_view(&c, 1)); }

  friend constexpr bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
};

static_assert(sizeof(ShortString<36>) == 37);
static_assert(std::is_trivially_copyable_v<ShortString<255>>);

// The routines' common text: capacity 255.
using String = ShortString<255>;

// Joins texts into one String, cut at 255 characters as the run time cuts.
inline String Concat(std::initializer_list<std::string_view> parts) {
  String s;
  for (std::string_view p : parts) s.Append(p);
  return s;
}
