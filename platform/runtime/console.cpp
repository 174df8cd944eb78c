/*
 * Keeps a picture of the text screen in Screen and streams the same text to standard output. Both
 * console writes go through Emit, which looks for a break, updates the picture and then hands the
 * bytes to the host. The cursor, size and attribute in Screen are shared state, and ResetScreen
 * gives them and the cells their starting values.
 */
#include "platform/runtime/console.h"

#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/runtime/run_time.h"

TextScreen Screen;

namespace {

constexpr uint16_t Blank(uint8_t attribute) { return static_cast<uint16_t>(attribute << 8 | ' '); }

uint16_t& CellAt(int column, int row) { return Screen.Cells[row * Screen.Columns + column]; }

// Rows are copied from the top down, so each one is read before it is overwritten. The cursor
// stays where it is.
void ScrollUp() {
  int columns = Screen.Columns;
  for (int row = 1; row < Screen.Rows; ++row)
    for (int column = 0; column < columns; ++column) CellAt(column, row - 1) = CellAt(column, row);
  for (int column = 0; column < columns; ++column) CellAt(column, Screen.Rows - 1) = Blank(Screen.Attribute);
}

void LineFeed() {
  if (Screen.CursorRow + 1 < Screen.Rows) ++Screen.CursorRow;
  else ScrollUp();
}

// The text to the screen, and the same text to standard output with the
// host's line end, in one write.
void Emit(std::string_view text, bool lineEnd, Place where) {
  CheckBreak();
  ScreenWrite(text);
  // The screen takes both characters whatever the host's line end is, since 10 alone keeps the
  // column.
  if (lineEnd) ScreenWrite("\r\n");
  char small[256];
  std::string large;
  const char* bytes = text.data();
  std::size_t count = text.size();
  if (lineEnd) {
    // With a line end of two bytes, a text of 254 characters still fits in small; one of 255 goes
    // to the string.
    if (count + Host::LineEnd.size() <= sizeof small) {
      text.copy(small, count);
      Host::LineEnd.copy(small + count, Host::LineEnd.size());
      count += Host::LineEnd.size();
      bytes = small;
    } else {
      large.assign(text);
      large += Host::LineEnd;
      bytes = large.data();
      count = large.size();
    }
  }
  if (HostResult code = Host::Vfs->WriteStandardOutput(bytes, count); code != 0) {
    SayWhatFailed("write to standard output", code.FullReason());
    RunError(code, where);
  }
}

}  // namespace

void ResetScreen(uint8_t columns, uint8_t rows) {
  Screen.Columns = columns;
  Screen.Rows = rows;
  for (uint16_t& cell : Screen.Cells) cell = Blank(0x07);
  Screen.CursorColumn = 0;
  Screen.CursorRow = 0;
  // The text attribute comes from the cell under the cursor, blink bit off.
  Screen.Attribute = static_cast<uint8_t>((CellAt(0, 0) >> 8) & 0x7F);
}

void ScreenWrite(std::string_view text) {
  for (char c : text) {
    switch (c) {
      case 7: break;  // the bell sounds; nothing on the screen changes
      case 8:
        if (Screen.CursorColumn > 0) --Screen.CursorColumn;
        break;
      case 10: LineFeed(); break;
      case 13: Screen.CursorColumn = 0; break;
      default:
        // Where char is signed, the inner cast keeps a character above 127 from spreading its sign
        // bits over the attribute.
        CellAt(Screen.CursorColumn, Screen.CursorRow) =
            static_cast<uint16_t>(Screen.Attribute << 8 | static_cast<uint8_t>(c));
        // The wrap comes with the character that fills the last column: from column 0 of 80, 80
        // characters and a line end move down two rows.
        if (++Screen.CursorColumn >= Screen.Columns) {
          Screen.CursorColumn = 0;
          LineFeed();
        }
    }
  }
}

void ConsoleWrite(std::string_view text, Place where) { Emit(text, false, where); }

void ConsoleWriteLine(std::string_view text, Place where) { Emit(text, true, where); }

void ClearToEndOfLine(Place) {
  CheckBreak();
  // Only the picture changes; nothing goes to standard output.
  for (int column = Screen.CursorColumn; column < Screen.Columns; ++column)
    CellAt(column, Screen.CursorRow) = Blank(Screen.Attribute);
}

uint8_t WhereX() { return static_cast<uint8_t>(Screen.CursorColumn + 1); }
uint8_t WhereY() { return static_cast<uint8_t>(Screen.CursorRow + 1); }

void EndOnBreak() {
  // Cleared first, because ConsoleWriteLine checks for a break itself and would come back here
  // without end.
  BreakFlag = 0;
  SayWhatFailed("interrupted");
  ConsoleWriteLine("^C");
  Halt(DosError::Break);
}
