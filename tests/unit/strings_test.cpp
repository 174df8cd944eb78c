/*
 * Checks the string helpers with tables of inputs and expected results. Each input is turned into
 * the program's length-counted String and the result back into a std::string, so zero bytes and
 * texts of the full 255 characters can be compared whole. Many cases sit at the edges: empty
 * texts, the longest ones, bytes from 128 up, and stale bytes behind the length.
 */
#include "util/strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text of any bytes, embedded zeros included.
String Text(const std::string& bytes) { return String(std::string_view(bytes)); }
std::string Str(const String& s) { return std::string(s.View()); }

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  std::string all;
  // The counter is an int because a char could not reach 256 to end the loop. The 255 bytes also
  // fill a String to its limit.
  for (int c = 1; c <= 255; ++c) all += static_cast<char>(c);
  std::string expected = all;
  for (char& c : expected)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  EXPECT_EQ(Str(UpperCase(Text(all))), expected);

  struct Case {
    std::string In, Out;
  } cases[] = {
      {"", ""},
      {"towin", "TOWIN"},
      {"LoHw_Planet", "LOHW_PLANET"},
      {"a{z`", "A{Z`"},                  // the bytes after z and before a stay
      {"\x80\xe4\xff", "\x80\xe4\xff"},  // 128..255 have no case here
  };
  for (const auto& c : cases) EXPECT_EQ(Str(UpperCase(Text(c.In))), c.Out) << c.In;
}

TEST(RemoveSpacesAndRemoveChar, DropEveryOccurrenceAndNothingElse) {
  // Only the space character goes; the tab stays.
  EXPECT_EQ(Str(RemoveSpaces(Text(" 1 2\t3 "))), "12\t3");
  EXPECT_EQ(Str(RemoveSpaces(Text("   "))), "");
  EXPECT_EQ(Str(RemoveChar(Text("A-B-C"), '-')), "ABC");
  EXPECT_EQ(Str(RemoveChar(Text("ADJUST "), ' ')), "ADJUST");
  EXPECT_EQ(Str(RemoveChar(Text(std::string("a\0b\0", 4)), '\0')), "ab");
  EXPECT_EQ(Str(RemoveChar(Text("abc"), 'x')), "abc");
}

TEST(LeftPart, GivesTheFirstCharacters) {
  EXPECT_EQ(Str(LeftPart(Text("HELLO"), 0)), "");
  EXPECT_EQ(Str(LeftPart(Text("HELLO"), 3)), "HEL");
  EXPECT_EQ(Str(LeftPart(Text("HELLO"), 5)), "HELLO");
  // A count beyond the length is cut to the length and does not pad the result.
  EXPECT_EQ(Str(LeftPart(Text("HELLO"), 200)), "HELLO");
  EXPECT_EQ(Str(LeftPart(Text(std::string(255, 'x')), 255)), std::string(255, 'x'));
}

TEST(CleanText, DropsControlCharactersAndOuterSpaces) {
  // Bytes 0 to 31 and 127 are dropped wherever they stand, and spaces only at the two ends. The
  // dropping comes first: in "\t x \t" the spaces become the outer characters only once the tabs
  // are gone. The B after \xc8 has its own literal because B is a hex digit and would be read into
  // the escape.
  struct Case {
    std::string In, Out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {std::string(" \x01\x1f\t\r\n\x7f \0 ", 11), ""},
      {"  A\tB \x7f", "AB"},
      {"  A  B  ", "A  B"},
      {"A\xc8"
       "B",
       "A\xc8"
       "B"},                     // 200 stays
      {"\x80\xff", "\x80\xff"},  // so do 128 and 255
      {"\x7e", "\x7e"},          // 126 is the last kept below 128
      {"\t x \t", "x"},          // a tab dropped first, then the spaces trimmed
      {"5CASHFACTOR 3", "5CASHFACTOR 3"},
      {"5\nCASHFACTOR 3\n", "5CASHFACTOR 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(CleanText(Text(c.In))), c.Out) << c.In;
}

TEST(CleanText, ExaminesAFullTextToItsLastCharacter) {
  std::string full(255, 'a');
  full[0] = ' ';
  full[254] = 'z';
  EXPECT_EQ(Str(CleanText(Text(full))), full.substr(1));
  // Index 254 is the last of 255 characters. A loop that stops one short would leave this control
  // character in place.
  full[254] = '\x01';
  EXPECT_EQ(Str(CleanText(Text(full))), full.substr(1, 253));
  // Bytes past the length are no part of the text.
  String s = Text("ab");
  // Index 2 lies just behind the length of 2.
  s.Chars[2] = 'c';
  EXPECT_EQ(Str(CleanText(s)), "ab");
}

TEST(IntToStr, WritesPlainDecimal) {
  // The lowest value is written as a subtraction because 2147483648 does not fit an int. It has no
  // positive counterpart in 32 bits, so a conversion that negates first would overflow on it.
  struct Case {
    int32_t In;
    std::string Out;
  } cases[] = {
      {0, "0"}, {7, "7"}, {-7, "-7"}, {1000, "1000"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(IntToStr(c.In)), c.Out) << c.In;
}

TEST(TwoDigits, PutsAZeroBeforeEverythingBelowTen) {
  // The zero depends on the value and not on the width, so negative numbers get it as well: -5
  // becomes 0-5. Longer numbers are not cut.
  struct Case {
    int16_t In;
    std::string Out;
  } cases[] = {
      {0, "00"}, {9, "09"}, {10, "10"}, {59, "59"}, {123, "123"}, {-5, "0-5"}, {-32768, "0-32768"}, {32767, "32767"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(TwoDigits(c.In)), c.Out) << c.In;
}

TEST(StrToInt, ConvertsWholeNumbersAndGivesZeroForAnythingElse) {
  // After the spaces are gone, one sign may stand first, then $ for hex, then nothing but digits.
  // Leading zeros do not count towards the range. Hex may use all 32 bits, so $FFFFFFFF is -1,
  // while a decimal number must fit the signed range. A failure gives 0, which a caller cannot
  // tell from a real zero.
  struct Case {
    std::string In;
    int32_t Out;
  } cases[] = {
      {"12", 12},
      {"+12", 12},
      {" - 1 2 ", -12},  // spaces go first, wherever they stand
      {"1 000", 1000},
      {"0000000000000000000000000042", 42},
      {"$1F", 31},
      {"$1f", 31},
      {"$aBcD", 0xABCD},
      {"-$10", -16},
      {"+$10", 16},
      {"$FFFFFFFF", -1},
      {"$80000000", -2147483647 - 1},
      {"$0000000FF", 255},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"$100000000", 0},
      {"12a", 0},
      {"a12", 0},
      {"1\t2", 0},  // a tab is no space
      {"1.5", 0},
      {"0x1F", 0},
      {"$", 0},
      {"-$", 0},
      {"+", 0},
      {"-", 0},
      {"--1", 0},
      {"$-1", 0},
      {"$G", 0},
      {"", 0},
      {"   ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt(Text(c.In)), c.Out) << '"' << c.In << '"';
}

TEST(IsYes, LooksAtTheFirstCharacterOnly) {
  // The rest of the word is not looked at, so even tomorrow counts as yes.
  for (const char* yes : {"yes", "Yes", "True", "t", "T", "1", "y", "Y", "1000", "tomorrow"})
    EXPECT_TRUE(IsYes(Text(yes))) << yes;
  // Leading blanks are not skipped, so " y" is no yes. The byte 0xD9 is Y with the high bit set
  // and must not be taken for it.
  for (const char* no : {"no", "N", "0", "F", "false", " y", "\ty", "2", "-1", "\xd9"})
    EXPECT_FALSE(IsYes(Text(no))) << no;
  // An empty text has no first character: no yes.
  EXPECT_FALSE(IsYes(Text("")));
  // Not even when a stale byte after the length would be one.
  String stale = Text("Y");
  // Shortens the text without touching its bytes, so the Y is still in the first place.
  stale.Length = 0;
  EXPECT_FALSE(IsYes(stale));
}

TEST(AddBackslash, EndsTheTextInOneBackslash) {
  // Only a backslash counts as the end of a path, so /bbs/ gets one too. A text of 254 characters
  // has room for one more; a full one of 255 comes back unchanged, so a caller cannot count on the
  // backslash at that length.
  struct Case {
    std::string In, Out;
  } cases[] = {
      {"C:\\GAME", "C:\\GAME\\"},
      {"C:\\GAME\\", "C:\\GAME\\"},
      {"", "\\"},
      {"\\", "\\"},
      {"/bbs/", "/bbs/\\"},
      {std::string(254, 'x'), std::string(254, 'x') + "\\"},
      {std::string(255, 'x'), std::string(255, 'x')},  // no room left
      {std::string(254, 'x') + "\\", std::string(254, 'x') + "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(AddBackslash(Text(c.In))), c.Out) << c.In.size();
}

}  // namespace
