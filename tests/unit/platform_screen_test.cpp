// The console's virtual text screen.
#include <gtest/gtest.h>

#include "platform/runtime/console.h"

namespace {

// A cell holds the character in its low byte and the attribute in its high byte. Column and row
// count from 0, and the index uses the current width, so it also fits a 40-column screen.
char CharAt(int column, int row) { return static_cast<char>(Screen.Cells[row * Screen.Columns + column] & 0xFF); }

struct ScreenCase {
  const char* Name;
  int StartColumn, StartRow;
  std::string Text;
  int Column, Row;  // the cursor afterwards, from 0
};

class ScreenModel : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenModel, MovesTheCursorAsATextScreenDoes) {
  // Screen is a global that keeps what the test before left in it.
  ResetScreen();
  Screen.CursorColumn = static_cast<uint8_t>(GetParam().StartColumn);
  Screen.CursorRow = static_cast<uint8_t>(GetParam().StartRow);
  ScreenWrite(GetParam().Text);
  EXPECT_EQ(Screen.CursorColumn, GetParam().Column);
  EXPECT_EQ(Screen.CursorRow, GetParam().Row);
}

// The wrap comes at once with the character in column 79, not with the one after it: A at column
// 79 of row 3 leaves the cursor at column 0 of row 4. On row 24, the last, the screen scrolls
// instead and the row number stays.
INSTANTIATE_TEST_SUITE_P(Writes, ScreenModel,
                         ::testing::Values(ScreenCase{"Plain", 0, 0, "abc", 3, 0},
                                           ScreenCase{"WrapAfterColumn80", 79, 3, "A", 0, 4},
                                           ScreenCase{"WrapAtTheBottomScrolls", 79, 24, "A", 0, 24},
                                           ScreenCase{"BackspaceStopsAtTheLeftEdge", 1, 2, "\b\b\b", 0, 2},
                                           ScreenCase{"CarriageReturn", 40, 2, "\r", 0, 2},
                                           ScreenCase{"LineFeedKeepsTheColumn", 40, 2, "\n", 40, 3},
                                           ScreenCase{"LineFeedAtTheBottomScrolls", 5, 24, "\n", 5, 24},
                                           ScreenCase{"BellChangesNothing", 7, 7, "\a", 7, 7}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Screen, CharactersTakeTheCurrentAttributeAndScrollingMovesRowsUp) {
  ResetScreen();
  EXPECT_EQ(Screen.Attribute, 0x07);
  Screen.Attribute = 0x1E;
  Screen.CursorRow = 24;
  ScreenWrite("top?");
  EXPECT_EQ(Screen.Cells[24 * 80], 0x1E00 | 't');
  // Scrolls, because the cursor is on the last row. The text moves from row 24 to row 23, and the
  // new row is filled with blanks in the current attribute, 0x1E, not in the default 0x07.
  ScreenWrite("\n");
  EXPECT_EQ(CharAt(0, 23), 't');
  EXPECT_EQ(CharAt(0, 24), ' ');
  EXPECT_EQ(Screen.Cells[24 * 80] >> 8, 0x1E);
}

TEST(Screen, ClearingToTheEndOfTheLineBlanksFromTheCursorAndLeavesItThere) {
  ResetScreen();
  ScreenWrite("0123456789");
  Screen.CursorColumn = 4;
  Screen.Attribute = 0x70;
  ClearToEndOfLine();
  EXPECT_EQ(CharAt(3, 0), '3');
  for (int c = 4; c < 80; ++c) EXPECT_EQ(Screen.Cells[c], 0x7000 | ' ');
  // WhereX and WhereY count from 1, the cursor fields from 0.
  EXPECT_EQ(WhereX(), 5);
  EXPECT_EQ(WhereY(), 1);
}

TEST(Screen, AFortyColumnScreenWrapsAtItsOwnWidth) {
  ResetScreen(40, 25);
  Screen.CursorColumn = 39;
  // A fills column 39 and wraps to row 1, so B lands in its column 0 and the cursor stops at
  // column 1.
  ScreenWrite("AB");
  EXPECT_EQ(Screen.CursorRow, 1);
  EXPECT_EQ(Screen.CursorColumn, 1);
  EXPECT_EQ(CharAt(0, 1), 'B');
  // Puts the default size back for the tests that follow.
  ResetScreen();
}

}  // namespace
