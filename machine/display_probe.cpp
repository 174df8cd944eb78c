#include "machine/display_probe.h"

#include "platform/runtime/console.h"
#include "machine/pc.h"
#include "platform/runtime/short_string.h"
#include "util/strings.h"

uint8_t DisplayKind;
uint8_t UtilitiesFlag;

void StartUtilities() {
  UtilitiesFlag = 1;
  ProbeDisplay();
}

void ProbeDisplay() {
  uint16_t column = static_cast<uint16_t>(WhereX() - 1);
  uint16_t row = static_cast<uint16_t>(WhereY() - 1);
  // Rows taken as 80 cells whatever the screen's width.
  auto offset = static_cast<uint16_t>(2 * (80 * row + column));
  uint16_t savedMono = ReadMemW(MonoSegment, offset);
  uint16_t savedColour = ReadMemW(ColourSegment, offset);
  // The backspace brings the cursor back; the probe undoes the character
  // below, so it goes to the screen only and never to the output stream.
  ScreenWrite("A\b");
  uint16_t mono = ReadMemW(MonoSegment, offset);
  uint16_t colour = ReadMemW(ColourSegment, offset);
  WriteMemW(MonoSegment, offset, savedMono);
  WriteMemW(ColourSegment, offset, savedColour);
  if ((mono & 0xFF) == 'A') {
    DisplayKind = 0;
  } else if ((colour & 0xFF) == 'A') {
    DisplayKind = 1;
  } else {
    String line = Concat(
        {"Mono/Color routine Failed.  Please inform Zenthrop.", IntToStr(mono).View(), " ", IntToStr(colour).View()});
    ConsoleWriteLine(line.View());
  }
}
