/*
 * Runs the start of a door session under a fixed clock and compares the two global records it
 * fills, field by field. The command tail is set first, then the three start routines run in
 * order, and the switches and the clock together decide the values. Since the records are globals
 * that outlive a test, some fields are first given the opposite of what the start should leave. A
 * second test shows which values a later reset clears and which it keeps.
 */
#include "door/session.h"

#include <gtest/gtest.h>

#include <string>

#include "gamedata/game_config.h"
#include "platform/runtime/command_line.h"
#include "support/test_clock.h"

namespace {

std::string Text(std::string_view view) { return std::string(view); }

// The three start routines in their order of the start-up, at 09:05:30 on
// 1 January 2000 (second 946803930 of the game's scale).
void StartSession(std::string_view tail) {
  // Goes first because the start routines take their switches from this tail.
  SetCommandTail(tail, "C:\\VT\\MORALFIX.EXE");
  StartSessionDefaults();
  StartSessionState();
  StartDoorSession();
}

TEST(Session, StartUpLeavesEveryFieldOfBothRecordsSet) {
  TestClock clock({Moment(2000, 1, 1, 9, 5, 30, 42)});
  // Both flags begin with the opposite of the expected value, so a start-up that leaves them alone
  // fails below.
  GameConfig.Privacy = true;
  SessionSettings.GSwitchFlag = false;
  StartSession("/L2400 /N300 /A7 /R /Dc:\\bbs");

  const SessionStateRecord& s = SessionState;
  EXPECT_EQ(s.Field1, 0);
  EXPECT_EQ(s.Field2, 0);
  EXPECT_EQ(s.Field3, 1);
  EXPECT_EQ(s.Field4, 0);
  EXPECT_EQ(s.Field5, 0);
  EXPECT_EQ(s.Field6, 1);
  EXPECT_EQ(s.Field7, 1);
  EXPECT_EQ(s.Field8, 0);
  EXPECT_EQ(s.Field9, 0);
  EXPECT_EQ(s.LockedBaud, 2400);
  EXPECT_EQ(s.Baud, 2400);
  EXPECT_FALSE(s.UseSessionBaud);
  EXPECT_EQ(Text(s.Field13.View()), "Local");
  EXPECT_EQ(s.Field14, 1);
  EXPECT_EQ(Text(s.Field15.View()), "1");
  EXPECT_EQ(s.Field16, 0);
  EXPECT_EQ(s.Field17, 1);
  EXPECT_EQ(s.Field18, 0);
  // 9 * 3600 + 5 * 60 + 30; the hundredths are dropped.
  EXPECT_EQ(s.StartSecondOfDay, 32730);
  EXPECT_EQ(s.Field20, 1u);
  EXPECT_EQ(s.Field21, 11);
  EXPECT_EQ(s.Field22, 0);
  EXPECT_EQ(s.Field23, 0);
  EXPECT_EQ(s.Field24, 80);
  EXPECT_FALSE(s.DebugMode);
  EXPECT_EQ(s.StartSeconds, 946803930);

  const SessionSettingsRecord& t = SessionSettings;
  EXPECT_EQ(t.SessionHook, &NoSessionAction);
  EXPECT_EQ(Text(t.BbsName.View()), "the BBS.");
  EXPECT_EQ(t.Field3, 'N');
  EXPECT_EQ(t.Field4, 1);
  EXPECT_EQ(t.Field5, 8);
  EXPECT_EQ(t.TimeLimitMinutes, 30);
  EXPECT_EQ(t.Field7, 0);
  EXPECT_EQ(t.Field8, 1);
  EXPECT_EQ(t.Field9, 0);
  EXPECT_EQ(t.Field10, 5);
  EXPECT_EQ(Text(t.StartTimeText.View()), "09:05");
  EXPECT_EQ(t.Field12, 0);
  EXPECT_TRUE(t.RipForced);
  EXPECT_EQ(t.Field14, 1);
  EXPECT_EQ(t.Field15, 0);
  EXPECT_TRUE(t.GSwitchFlag);
  EXPECT_EQ(t.BaudInEffect, 14400);
  EXPECT_EQ(t.ASwitchValue, 7);
  // 946803930 / 60 = 15780065, plus the 30 minutes of the time limit.
  EXPECT_EQ(t.EndMinute, 15780095);
  EXPECT_FALSE(t.Field20);
  // Only the low eight bits of /N300 are kept: 300 - 256 = 44.
  EXPECT_EQ(t.NSwitchValue, 44);
  // The /D switch gave no closing backslash; the start adds it so that a file name can follow
  // directly.
  EXPECT_EQ(Text(t.DropFilePath.View()), "c:\\bbs\\");
  EXPECT_EQ(t.Field23, 0);
  EXPECT_EQ(Text(t.Field24.View()), ">-<|");
  EXPECT_EQ(Text(t.SysopName.View()), "Sysop");

  // The configuration, read after this, sets it again.
  EXPECT_FALSE(GameConfig.Privacy);
}

TEST(Session, ResetSessionStateCanRunAgain) {
  TestClock clock({Moment(2000, 1, 1, 9, 5, 30)});
  StartSession("/L9600");
  // Stops the test here if the switch had no effect, since a Baud of 0 after the reset would then
  // prove nothing.
  ASSERT_EQ(SessionState.Baud, 9600);

  // Moves the time on to midnight of the next day, so the second of the day becomes 0 and the
  // start time rises by 86400 - 32730 = 53670 over that of 09:05:30.
  TestClock later({Moment(2000, 1, 2)});
  SessionState.DebugMode = true;
  ResetSessionState();
  EXPECT_EQ(SessionState.Baud, 0);
  EXPECT_FALSE(SessionState.DebugMode);
  EXPECT_EQ(SessionState.StartSecondOfDay, 0);
  EXPECT_EQ(SessionState.StartSeconds, 946857600);
  // What only the command line sets stays.
  EXPECT_EQ(SessionState.LockedBaud, 9600);
}

}  // namespace
