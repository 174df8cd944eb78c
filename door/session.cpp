/*
 * Gives the door session its values at start-up: fixed start values first, then what the command
 * line overrides, then values computed from both. Two global records hold the result, SessionState
 * and SessionSettings, and the debug log reads DebugMode from the first. Order matters, since the
 * routines share fields: whichever runs later decides Field4, and a reset after the command line
 * would discard its switches. The clock is read at several points, so the start readings need not
 * be of the same instant.
 */
#include "door/session.h"

#include "calendar/calendar.h"
#include "door/debug_log.h"
#include "gamedata/game_config.h"
#include "platform/host/ascii.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/command_line.h"
#include "platform/runtime/console.h"
#include "platform/runtime/start.h"
#include "util/strings.h"

// No routine here gives LockedBaud or UseSessionBaud a default; they start as zero and false
// because globals are zero-initialised.
SessionStateRecord SessionState;
SessionSettingsRecord SessionSettings;

namespace {
// An argument of the form "/x..." or "-x...": its switch letter upper-cased,
// or 0 for any other argument, a lone "/" or "-" among them.
char SwitchLetter(const String& argument) {
  // The size test must come first: At counts from 1, so At(2) needs two characters.
  if (argument.size() < 2 || (argument.At(1) != '/' && argument.At(1) != '-')) return 0;
  return UpCase(argument.At(2));
}

// A switch's text from its third character on.
String SwitchValue(const String& argument) { return argument.View().substr(2); }
}  // namespace

void NoSessionAction(uint16_t) {}

void StartSessionDefaults() {
  SessionState.Field4 = 1;
  SessionState.Field16 = 0;
}

void StartSessionState() { ResetSessionState(); }

// Calling this after ParseCommandLine turns debug mode off and puts Baud back to 0.
void ResetSessionState() {
  SessionState.Field1 = 0;
  SessionState.Field2 = 0;
  SessionState.Field3 = 1;
  SessionState.Field4 = 0;
  SessionState.Field5 = 0;
  SessionState.Field6 = 1;
  SessionState.Field7 = 1;
  SessionState.Field8 = 1;
  SessionState.Field9 = 0;
  SessionState.Baud = 0;
  SessionState.Field13 = "Local";
  SessionState.Field14 = 1;
  SessionState.Field15 = "1";
  SessionState.Field17 = 1;
  SessionState.Field18 = 0;
  SessionState.StartSecondOfDay = SecondsOfDay();
  SessionState.Field20 = 1;
  SessionState.Field21 = 11;
  SessionState.Field22 = 0;
  SessionState.Field23 = 0;
  SessionState.Field24 = 80;
  SessionState.DebugMode = false;
  SessionState.StartSeconds = SecondsSince1970();
}

void StartDoorSession() {
  SessionSettings.SessionHook = NoSessionAction;
  SessionSettings.DropFilePath = "";

  SessionSettings.SysopName = "Sysop";
  SessionSettings.BbsName = "the BBS.";

  SessionSettings.Field3 = 'N';
  SessionSettings.Field4 = 1;
  SessionSettings.Field5 = 8;
  SessionSettings.TimeLimitMinutes = 30;
  SessionSettings.Field7 = 0;
  SessionSettings.Field9 = 0;
  SessionSettings.Field12 = 0;
  SessionSettings.Field15 = 0;
  SessionSettings.Field8 = 1;
  SessionSettings.Field14 = 1;
  SessionSettings.Field10 = 5;
  SessionSettings.NSwitchValue = 0;
  SessionSettings.ASwitchValue = 30;
  SessionSettings.GSwitchFlag = false;
  // Cleared before the parse, so that only a debug switch on this command line turns the log on.
  SessionState.DebugMode = false;
  // The configuration file sets it again later in the start-up.
  GameConfig.Privacy = false;
  // Of these four, only Field8 departs from the reset's value, going from 1 to 0.
  SessionState.Field5 = 0;
  SessionState.Field8 = 0;
  SessionState.Field6 = 1;
  SessionState.Field7 = 1;

  ParseCommandLine();

  SessionSettings.BaudInEffect = SessionState.Baud;
  // Without UseSessionBaud the rate is 14400 even after /L19200, which still stays in Baud and
  // LockedBaud.
  if (!SessionState.UseSessionBaud) SessionSettings.BaudInEffect = 14400;
  // A count of minutes on the 1970 scale: 86400 seconds give 1440, and the default limit of 30
  // makes 1470.
  SessionSettings.EndMinute = SecondsSince1970() / 60 + SessionSettings.TimeLimitMinutes;
  SessionSettings.Field20 = SessionState.UseSessionBaud;
  SessionSettings.Field24 = ">-<|";
  SessionSettings.Field23 = 0;
}

void ParseCommandLine() {
  DosDateTime now = ReadClock();
  SessionSettings.StartTimeText = Concat(
      {TwoDigits(static_cast<int16_t>(now.Hour)).View(), ":", TwoDigits(static_cast<int16_t>(now.Minute)).View()});

  SessionSettings.GSwitchFlag = true;
  // Replaces the reset's 0; an L switch in the last pass overrides it.
  SessionState.Baud = 38400;
  SessionSettings.RipForced = false;

  // The debug switch first, so that the log's start lines come before the
  // lines of every other switch, wherever it stands.
  for (int i = 1; i <= ParamCount(); ++i) {
    String argument = UpperCase(ParamStr(i));
    if (argument == "/DEBUG" || argument == "-DEBUG") SessionState.DebugMode = true;
  }
  if (SessionState.DebugMode) {
    ConsoleWriteLine("DEBUG MODE: All debug information will be written to DEBUG.LOG");
    AppendLine("DEBUG.LOG", "");
    AppendLine("DEBUG.LOG", Concat({"DEBUG STARTED (", Timestamp().View(), ") for ", ParamStr(0).View()}));
    // Runs in one directory take turns, unless its file system cannot lock.
    if (!DirectoryLocked) DebugLog("The game directory cannot be locked here: runs at once do not take turns");
  }

  for (int i = 1; i <= ParamCount(); ++i) {
    String argument = ParamStr(i);
    if (SwitchLetter(argument) != 'D') continue;
    // Without this test /DEBUG would count as a D switch and set the path from "EBUG".
    if (UpperCase(argument.View().substr(1)) == "DEBUG") continue;
    // With several D switches the last one wins.
    SessionSettings.DropFilePath = AddBackslash(SwitchValue(argument));
    DebugLog(Concat({"Path to Drop File set to ", SessionSettings.DropFilePath.View()}));
  }

  for (int i = 1; i <= ParamCount(); ++i) {
    String argument = ParamStr(i);
    char letter = SwitchLetter(argument);
    if (letter == 0) continue;
    // Converted before the letter is looked at, so the text after R, or a drop-file path, goes
    // through StrToInt too and its result is ignored.
    int32_t value = StrToInt(SwitchValue(argument));
    switch (letter) {
      case 'L':
        SessionState.Baud = value;
        SessionState.LockedBaud = value;
        DebugLog(Concat({"Lock baudrate at ", IntToStr(SessionState.Baud).View()}));
        break;
      case 'G': SessionSettings.GSwitchFlag = true; break;
      // Only the low 8 bits are kept: /N300 stores 44.
      case 'N': SessionSettings.NSwitchValue = static_cast<uint8_t>(value); break;
      case 'A': SessionSettings.ASwitchValue = value; break;
      case 'R':
        SessionSettings.RipForced = true;
        DebugLog("RIP Mode forced");
        break;
      default: break;
    }
  }
}
