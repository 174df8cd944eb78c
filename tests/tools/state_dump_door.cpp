/*
 * Prints the door session's variables, first the running state and then the settings, one line
 * each in a fixed order. It only reads the two globals, so it must run after the start-up sequence
 * has filled them.
 */
#include "door/session.h"
#include "tools/state_dump.h"

void DumpDoorState() {
  DumpNumber("LockedBaud", SessionState.LockedBaud);
  DumpNumber("Baud", SessionState.Baud);
  DumpFlag("UseSessionBaud", SessionState.UseSessionBaud);
  DumpNumber("StartSecondOfDay", SessionState.StartSecondOfDay);
  DumpFlag("DebugMode", SessionState.DebugMode);
  DumpNumber("StartSeconds", SessionState.StartSeconds);

  // An empty text still gets its line, with nothing after the equals sign, so the set of lines
  // does not depend on the values.
  DumpText("BbsName", SessionSettings.BbsName.View());
  DumpNumber("TimeLimitMinutes", SessionSettings.TimeLimitMinutes);
  DumpText("StartTimeText", SessionSettings.StartTimeText.View());
  DumpFlag("RipForced", SessionSettings.RipForced);
  DumpFlag("GSwitchFlag", SessionSettings.GSwitchFlag);
  DumpNumber("BaudInEffect", SessionSettings.BaudInEffect);
  DumpNumber("ASwitchValue", SessionSettings.ASwitchValue);
  DumpNumber("EndMinute", SessionSettings.EndMinute);
  DumpNumber("NSwitchValue", SessionSettings.NSwitchValue);
  DumpText("DropFilePath", SessionSettings.DropFilePath.View());
  DumpText("SysopName", SessionSettings.SysopName.View());
}
