// A clock for unit tests: stands at the readings it is given, one per call,
// the last one again and again; the host's clock is back when it goes.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/runtime/clock.h"

inline DosDateTime Moment(uint16_t year, uint16_t month, uint16_t day, uint16_t hour = 0, uint16_t minute = 0,
                          uint16_t second = 0, uint16_t hundredths = 0) {
  DosDateTime t;
  t.Year = year;
  t.Month = month;
  t.Day = day;
  t.Hour = hour;
  t.Minute = minute;
  t.Second = second;
  t.Hundredths = hundredths;
  return t;
}

inline void PrintTo(const DosDateTime& t, std::ostream* os) {
  *os << t.Year << "-" << t.Month << "-" << t.Day << " " << t.Hour << ":" << t.Minute << ":" << t.Second << "."
      << t.Hundredths;
}

struct TestClock {
  explicit TestClock(std::vector<DosDateTime> readings) {
    Readings() = std::move(readings);
    Next() = 0;
    ClockSource = Read;
  }
  ~TestClock() { ClockSource = nullptr; }
  TestClock(const TestClock&) = delete;
  TestClock& operator=(const TestClock&) = delete;

 private:
  static std::vector<DosDateTime>& Readings() {
    static std::vector<DosDateTime> readings;
    return readings;
  }
  static std::size_t& Next() {
    static std::size_t next = 0;
    return next;
  }
  static DosDateTime Read() {
    std::size_t i = Next() < Readings().size() ? Next()++ : Readings().size() - 1;
    return Readings()[i];
  }
};
