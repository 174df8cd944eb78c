/*
 * Each routine edits its own copy or fills a fresh text. The number readers and writers build on
 * the simpler ones: StrToInt strips spaces through RemoveSpaces, and TwoDigits pads what IntToStr
 * yields. Character positions given to At count from 1.
 */
#include "util/strings.h"

#include "platform/host/ascii.h"
#include "platform/runtime/number.h"

String UpperCase(String text) {
  for (std::size_t i = 0; i < text.Length; ++i) text.Chars[i] = UpCase(text.Chars[i]);
  return text;
}

String RemoveSpaces(String text) { return RemoveChar(text, ' '); }

String RemoveChar(String text, char ch) {
  String result;
  for (char c : text.View())
    if (c != ch) result.Append(c);
  return result;
}

String LeftPart(String text, uint8_t count) { return text.View().substr(0, count); }

String CleanText(String text) {
  String kept;
  for (char c : text.View()) {
    // Unsigned, so codes from 128 up pass the test below even where char is signed.
    auto code = static_cast<uint8_t>(c);
    if (code >= 32 && code != 127) kept.Append(c);
  }
  // Trimming comes after the filter, so spaces that stood behind a dropped control character go
  // too.
  std::string_view v = kept.View();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
  return v;
}

String IntToStr(int32_t value) {
  char digits[12];
  int n = 0;
  // Work on the magnitude as unsigned so that the lowest value has one too.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Runs at least once, so 0 gives "0". Digits come out lowest first: 120 is stored as 0, 2, 1 and
  // read backwards below.
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  String result;
  if (value < 0) result.Append('-');
  while (n > 0) result.Append(digits[--n]);
  return result;
}

String TwoDigits(int16_t value) {
  if (value >= 10) return IntToStr(value);
  return Concat({"0", IntToStr(value).View()});
}

// Inner spaces go as well, so "1 2" reads as 12. A text that fails to parse gives 0, just like a
// real zero.
int32_t StrToInt(String text) { return ParseInteger(RemoveSpaces(text).View()).value_or(0); }

bool IsYes(String text) {
  // An empty text has no first character and so is no yes.
  if (text.empty()) return false;
  switch (text.At(1)) {
    case 'Y':
    case 'T':
    case '1':
    case 'y':
    case 't': return true;
    default: return false;
  }
}

String AddBackslash(String text) {
  if (!text.empty() && text.At(text.size()) == '\\') return text;
  text.Append('\\');
  return text;
}
