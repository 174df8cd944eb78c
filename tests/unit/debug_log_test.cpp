/*
 * Checks the functions that append lines to text files, the debug log that writes only in debug
 * mode, and the timestamp text. The file tests run with a temporary directory as the current one,
 * so the relative names they pass land there and can be read back. The timestamp tests replace the
 * clock with fixed readings for as long as their TestClock lives.
 */
#include "door/debug_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door/session.h"
#include "support/temp_dir.h"
#include "support/test_clock.h"

namespace {

// Runs each test in a fresh directory of its own, with debug mode off.
class InTempDir : public testing::Test {
 protected:
  // The current directory belongs to the whole process, so the old one is kept and put back in
  // TearDown. That happens before dir_ is destroyed, so the process is never left standing in a
  // removed directory.
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path);
    SessionState.DebugMode = false;
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    SessionState.DebugMode = false;
  }
  bool DirectoryIsEmpty() const { return std::filesystem::is_empty(dir_.Path); }

  // A new fixture object is built for each test, and this member with it, so no files carry over.
  TempDir dir_;

 private:
  std::filesystem::path saved_;
};

using AppendLineTest = InTempDir;

TEST_F(AppendLineTest, EmptyFileNameTouchesNothing) {
  AppendLine("", "a line");
  EXPECT_TRUE(DirectoryIsEmpty());
}

TEST_F(AppendLineTest, CreatesAMissingFileAndAddsLinesAtItsEnd) {
  // An empty line is still a line and writes its CR LF; only an empty file name suppresses the
  // write.
  AppendLine("NOTES.TXT", "");
  EXPECT_EQ(dir_.Read("NOTES.TXT"), "\r\n");
  AppendLine("NOTES.TXT", "second");
  EXPECT_EQ(dir_.Read("NOTES.TXT"), "\r\nsecond\r\n");
}

// The file holds 257 bytes: CR LF comes on top of the 255 characters, and none is cut to make
// room.
TEST_F(AppendLineTest, WritesALineOf255CharactersWhole) {
  std::string line(255, 'x');
  AppendLine("LONG.TXT", String(line));
  EXPECT_EQ(dir_.Read("LONG.TXT"), line + "\r\n");
}

using DebugLogTest = InTempDir;

TEST_F(DebugLogTest, WritesNothingWhileDebugModeIsOff) {
  DebugLog("RIP Mode forced");
  EXPECT_TRUE(DirectoryIsEmpty());

  // The first half shows that no file is created; this one shows that an existing log is neither
  // emptied nor extended.
  dir_.Write("DEBUG.LOG", "kept\r\n");
  DebugLog("RIP Mode forced");
  EXPECT_EQ(dir_.Read("DEBUG.LOG"), "kept\r\n");
}

TEST_F(DebugLogTest, AppendsToDebugLogInDebugMode) {
  SessionState.DebugMode = true;
  DebugLog("RIP Mode forced");
  DebugLog("Lock baudrate at 2400");
  EXPECT_EQ(dir_.Read("DEBUG.LOG"), "RIP Mode forced\r\nLock baudrate at 2400\r\n");
}

struct TimestampCase {
  DosDateTime Now;
  const char* Text;
};

// Lets a failing case be reported by its expected text instead of the bytes of the struct.
void PrintTo(const TimestampCase& c, std::ostream* os) { *os << c.Text; }

class TimestampTest : public testing::TestWithParam<TimestampCase> {};

TEST_P(TimestampTest, ShowsMonthDayAndTime) {
  // The clock has one reading and repeats it, so the result does not depend on how often Timestamp
  // reads.
  TestClock clock({GetParam().Now});
  EXPECT_EQ(std::string(Timestamp().View()), GetParam().Text);
}

// Hundredths are dropped, not rounded: 3.50 seconds stays 03, and 59.99 does not roll over into
// the new year. Single digits are padded with a zero, as in "Mar 05 09:07:03".
INSTANTIATE_TEST_SUITE_P(Moments, TimestampTest,
                         testing::Values(TimestampCase{Moment(1995, 3, 5, 9, 7, 3, 50), "Mar 05 09:07:03"},
                                         TimestampCase{Moment(1999, 12, 31, 23, 59, 59, 99), "Dec 31 23:59:59"},
                                         // The first of the month, and midnight.
                                         TimestampCase{Moment(2024, 2, 1, 14, 30, 0), "Feb 01 14:30:00"},
                                         TimestampCase{Moment(2000, 1, 1, 0, 0, 0), "Jan 01 00:00:00"},
                                         TimestampCase{Moment(2001, 11, 10, 10, 10, 10), "Nov 10 10:10:10"}));

// A clock in its last instant before midnight that has passed midnight on
// every later reading: the old day's time goes with the old day's date.
TEST(Timestamp, TakesDateAndTimeFromOneReadingAtMidnight) {
  // Two readings would mix the days: date first gives "Dec 31 00:00:00", time first gives "Jan 01
  // 23:59:59".
  TestClock clock({Moment(1999, 12, 31, 23, 59, 59, 99), Moment(2000, 1, 1)});
  EXPECT_EQ(std::string(Timestamp().View()), "Dec 31 23:59:59");
}

}  // namespace
