#include "calendar/calendar.h"

#include <gtest/gtest.h>

#include "support/test_clock.h"

namespace {

struct DayCase {
  uint16_t Year, Month, Day;
  int32_t Count;
};

void PrintTo(const DayCase& c, std::ostream* os) { *os << c.Year << "-" << c.Month << "-" << c.Day; }

class DaysSince1970Test : public testing::TestWithParam<DayCase> {};

TEST_P(DaysSince1970Test, CountsDaysFromDayOneOnFirstJanuary1970) {
  const DayCase& c = GetParam();
  EXPECT_EQ(DaysSince1970(c.Year, c.Month, c.Day), c.Count);
}

INSTANTIATE_TEST_SUITE_P(Dates, DaysSince1970Test,
                         testing::Values(
                             // The worked values.
                             DayCase{1970, 1, 1, 1}, DayCase{1971, 1, 1, 366}, DayCase{1980, 1, 1, 3653},
                             DayCase{1999, 12, 31, 10957}, DayCase{2000, 1, 1, 10958}, DayCase{2000, 3, 1, 11018},
                             // 1 March is 59 days after 1 January in a common year.
                             DayCase{1999, 1, 1, 10593}, DayCase{1999, 3, 1, 10652},
                             // Before 1970 there is no count, whatever the month and day.
                             DayCase{1969, 12, 31, 0}, DayCase{1969, 6, 15, 0}, DayCase{0, 1, 1, 0},
                             DayCase{0, 13, 40, 0},
                             // Day 0 is the day before the first; month 0 counts like month 1.
                             DayCase{1970, 1, 0, 0}, DayCase{2000, 3, 0, 11017}, DayCase{2000, 0, 5, 10962},
                             DayCase{2000, 1, 5, 10962},
                             // Every year divisible by 4 is a leap year, 2100 too.
                             DayCase{2100, 1, 1, 47483}, DayCase{2100, 3, 1, 47543}, DayCase{2101, 1, 1, 47849},
                             // The last day whose seconds all fit 32 bits, and the next.
                             DayCase{2038, 1, 18, 24855}, DayCase{2038, 1, 19, 24856},
                             // A month above 12 counts the whole year's months and no more.
                             DayCase{1999, 13, 1, 10958}, DayCase{1999, 200, 1, 10958}));

struct SecondsCase {
  DosDateTime Now;
  int32_t OfDay;
  int32_t Since1970;
};

void PrintTo(const SecondsCase& c, std::ostream* os) { PrintTo(c.Now, os); }

class SecondsTest : public testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsTest, ReadsTheClock) {
  const SecondsCase& c = GetParam();
  TestClock clock({c.Now});
  EXPECT_EQ(SecondsOfDay(), c.OfDay);
  EXPECT_EQ(SecondsSince1970(), c.Since1970);
  EXPECT_EQ(DaysToday(), DaysSince1970(c.Now.Year, c.Now.Month, c.Now.Day));
}

INSTANTIATE_TEST_SUITE_P(Moments, SecondsTest,
                         testing::Values(SecondsCase{Moment(2000, 1, 1), 0, 946771200},
                                         // One day more than the common count of seconds since 1970.
                                         SecondsCase{Moment(1980, 1, 1), 0, 315619200},
                                         SecondsCase{Moment(1999, 12, 31, 23, 59, 59), 86399, 946771199},
                                         // The hundredths are dropped.
                                         SecondsCase{Moment(1995, 6, 15, 12, 34, 56, 99), 45296, 803306096},
                                         // Before 1970 only the time of day counts.
                                         SecondsCase{Moment(1969, 7, 20, 10, 0, 0), 36000, 36000},
                                         // The last second that fits 32 bits; the next one wraps around to the
                                         // lowest 32-bit number, as the count always has.
                                         SecondsCase{Moment(2038, 1, 18, 3, 14, 7), 11647, 2147483647},
                                         SecondsCase{Moment(2038, 1, 18, 3, 14, 8), 11648, -2147483647 - 1}));

// A clock in its last instant before midnight that has passed midnight on
// every later reading: the date and the time come from the same reading, so
// the count is neither a day too high nor a day too low.
TEST(SecondsSince1970, TakesDateAndTimeFromOneReadingAtMidnight) {
  TestClock clock({Moment(1999, 12, 31, 23, 59, 59, 99), Moment(2000, 1, 1)});
  EXPECT_EQ(SecondsSince1970(), 946771199);
}

}  // namespace
