// The display probe on screens of the simulated PC: which adapter it finds,
// what it prints, and that it leaves the screen as it found it.
#include "machine/display_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/runtime/console.h"
#include "machine/pc.h"

namespace {
const std::string FailureText = "Mono/Color routine Failed.  Please inform Zenthrop.";

struct ScreenCase {
  const char* Name;
  uint8_t Columns, Rows;
  uint8_t CursorColumn, CursorRow;  // from 0
  TextMemory Mono, Colour;
  bool MonoHeldA;      // the monochrome memory holds "A" under the cursor already
  int Kind;            // DisplayKind afterwards
  std::string Output;  // what the console printed
  uint8_t EndColumn, EndRow;
};

// DisplayKind starts at a value that no probe sets, so that a failed probe is
// seen to leave it alone.
constexpr uint8_t Untouched = 7;

const ScreenCase Cases[] = {
    {"ColourConsole", 80, 25, 10, 5, TextMemory::Absent, TextMemory::Screen, false, 1, "", 10, 5},
    {"MonochromeConsole", 80, 25, 10, 5, TextMemory::Screen, TextMemory::Absent, false, 0, "", 10, 5},
    {"MonochromeCellHeldAOnColourConsole", 80, 25, 10, 5, TextMemory::Held, TextMemory::Screen, true, 0, "", 10, 5},
    {"NeitherMemoryShowsA", 80, 25, 10, 5, TextMemory::Absent, TextMemory::Absent, false, Untouched,
     FailureText + "65535 65535\n", 0, 6},
    // The console wraps after "A"; the backspace finds the left edge.
    {"LastColumnOfARow", 80, 25, 79, 3, TextMemory::Absent, TextMemory::Screen, false, 1, "", 0, 4},
    // The console scrolls after "A", carrying it one row up: the cell below
    // the old cursor is blank (space, attribute 07h).
    {"BottomRightCell", 80, 25, 79, 24, TextMemory::Absent, TextMemory::Screen, false, Untouched,
     FailureText + "65535 1824\n", 0, 24},
    {"FortyColumnsFirstRow", 40, 25, 10, 0, TextMemory::Absent, TextMemory::Screen, false, 1, "", 10, 0},
    // Rows are taken as 80 cells: the probe looks at the wrong cell. The line
    // then wraps once on the narrow screen.
    {"FortyColumnsLaterRow", 40, 25, 10, 2, TextMemory::Absent, TextMemory::Screen, false, Untouched,
     FailureText + "65535 1824\n", 0, 4},
};

class DisplayProbeTest : public testing::TestWithParam<ScreenCase> {
 protected:
  void SetUp() override { ResetPc(); }
  void TearDown() override { ResetPc(); }
};

TEST_P(DisplayProbeTest, FindsTheAdapterAndRestoresTheScreen) {
  const ScreenCase& c = GetParam();
  ResetScreen(c.Columns, c.Rows);
  // Some text on the screen, so that a cell left changed would show.
  for (int i = 0; i < TextScreen::MaxCells; ++i) Screen.Cells[i] = static_cast<uint16_t>(0x0700 | ('a' + i % 26));
  Screen.CursorColumn = c.CursorColumn;
  Screen.CursorRow = c.CursorRow;
  Pc.Mono.Backing = c.Mono;
  Pc.Colour.Backing = c.Colour;
  const int cell = 80 * c.CursorRow + c.CursorColumn;
  if (c.MonoHeldA) Pc.Mono.Held[cell] = 0x0741;
  if (c.Kind == Untouched && c.Colour == TextMemory::Screen) {
    // The cell looked at must not hold "A" by chance.
    Screen.Cells[cell] = 0x0720;
  }
  uint16_t cellsBefore[TextScreen::MaxCells];
  std::copy(std::begin(Screen.Cells), std::end(Screen.Cells), cellsBefore);
  uint16_t heldBefore = Pc.Mono.Held[cell];
  DisplayKind = Untouched;

  testing::internal::CaptureStdout();
  ProbeDisplay();
  std::string output = testing::internal::GetCapturedStdout();

  EXPECT_EQ(DisplayKind, c.Kind);
  EXPECT_EQ(output, c.Output);
  EXPECT_EQ(Screen.CursorColumn, c.EndColumn);
  EXPECT_EQ(Screen.CursorRow, c.EndRow);
  EXPECT_EQ(Pc.Mono.Held[cell], heldBefore);
  // A probe that succeeds leaves every cell as it was.
  if (c.Output.empty()) {
    EXPECT_TRUE(std::equal(std::begin(Screen.Cells), std::end(Screen.Cells), cellsBefore));
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, DisplayProbeTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return info.param.Name; });

TEST(UtilitiesStartTest, SetsItsFlagThenProbes) {
  ResetPc();
  ResetScreen();
  UtilitiesFlag = 0;
  DisplayKind = 0;
  testing::internal::CaptureStdout();
  StartUtilities();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(UtilitiesFlag, 1);
  EXPECT_EQ(DisplayKind, 1);
}
}  // namespace
