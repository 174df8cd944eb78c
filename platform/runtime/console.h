// The text console: an 80 by 25 colour text screen that every write goes
// into, and the same text streamed to standard output, flushed at every
// write. A failed write ends the program as a failed file operation does.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/place.h"

struct TextScreen {
  static constexpr int MaxCells = 80 * 25;
  uint8_t Columns = 80;
  uint8_t Rows = 25;
  // Cells row after row, Columns to a row: low byte the character, high byte
  // its attribute.
  uint16_t Cells[MaxCells];
  uint8_t CursorColumn = 0;  // from 0
  uint8_t CursorRow = 0;     // from 0
  uint8_t Attribute = 0x07;
};
extern TextScreen Screen;

// A blank screen of the given size, cursor at the top left, the attribute
// taken from the cell under the cursor without its blink bit.
void ResetScreen(uint8_t columns = 80, uint8_t rows = 25);
// Puts text on the screen only: the characters with the current attribute,
// wrap after the last column, scroll at the bottom, 7 bell, 8 one column left
// (not past the left edge), 10 one row down, 13 to the first column.
void ScreenWrite(std::string_view text);

void ConsoleWrite(std::string_view text, Place where = Place::current());
void ConsoleWriteLine(std::string_view text, Place where = Place::current());
// Clears the current line from the cursor to its end in the current
// attribute; the cursor stays.
void ClearToEndOfLine(Place where = Place::current());
// Cursor position counted from 1.
uint8_t WhereX();
uint8_t WhereY();

// The console watches for a break: once one has arrived, the next console
// write or file operation writes "^C" and a line end and ends the program
// with 255. The test is on every operation's path, so it is one load.
[[noreturn]] void EndOnBreak();
inline void CheckBreak() {
  if (BreakFlag != 0) EndOnBreak();
}
