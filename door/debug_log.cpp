#include "door/debug_log.h"

#include "door/session_state.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/text_file.h"
#include "util/file_query.h"
#include "util/strings.h"

namespace {
// Entries 1 to 12.
const ShortString<3> MonthNames[13] = {"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

void AppendLine(String fileName, String line) {
  if (fileName.empty()) return;
  TextFile file;
  Assign(file, fileName.View());
  if (FileExists(fileName)) Append(file);
  else Rewrite(file);
  WriteLine(file, line.View());
  Close(file);
}

void DebugLog(String line) {
  if (SessionState.DebugMode) AppendLine("DEBUG.LOG", line);
}

String Timestamp() {
  // Date and time from one reading, so that a call in the last instant before
  // midnight does not join the old day's time with the new day's date.
  DosDateTime now = ReadClock();
  return Concat({MonthNames[now.Month].View(), " ", TwoDigits(static_cast<int16_t>(now.Day)).View(), " ",
                 TwoDigits(static_cast<int16_t>(now.Hour)).View(), ":",
                 TwoDigits(static_cast<int16_t>(now.Minute)).View(), ":",
                 TwoDigits(static_cast<int16_t>(now.Second)).View()});
}
