/*
 * Turns one variable at a time into a line of name, equals sign and value, and writes it to the
 * runtime's console. The typed functions make the text of their value and end in Line; the indexed
 * ones build Name[i] first and hand over to the plain ones, so an array element is formatted and
 * escaped like any single variable.
 */
#include "tools/state_dump.h"

#include <string>

#include "platform/runtime/console.h"

namespace {
void Line(std::string_view name, std::string_view value) {
  std::string line(name);
  line += '=';
  line += value;
  ConsoleWriteLine(line);
}

std::string Indexed(std::string_view name, int index) { return std::string(name) + "[" + std::to_string(index) + "]"; }
}  // namespace

void DumpNumber(std::string_view name, int64_t value) { Line(name, std::to_string(value)); }

void DumpFlag(std::string_view name, bool value) { Line(name, value ? "1" : "0"); }

void DumpText(std::string_view name, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string escaped;
  for (char c : text) {
    // Where char is signed, byte E9h would be negative and the shift would index before the table;
    // as uint8_t it gives \xe9.
    auto code = static_cast<uint8_t>(c);
    // Doubled, so that a backslash in the text cannot be read as the start of an escaped byte.
    if (c == '\\') {
      escaped += "\\\\";
    } else if (code < 32 || code > 126) {
      escaped += "\\x";
      escaped += hex[code >> 4];
      escaped += hex[code & 15];
    } else {
      escaped += c;
    }
  }
  Line(name, escaped);
}

// Bytes come out in memory order, so a multi-byte number shows in the host's byte order; a count
// of 0 gives an empty value.
void DumpHex(std::string_view name, const void* bytes, std::size_t count) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    out += hex[p[i] >> 4];
    out += hex[p[i] & 15];
  }
  Line(name, out);
}

void DumpNumber(std::string_view name, int index, int64_t value) { DumpNumber(Indexed(name, index), value); }

void DumpText(std::string_view name, int index, std::string_view text) { DumpText(Indexed(name, index), text); }
