// Runs of the built programs for the door session's tests, with the wall
// clock's seconds during a run.
#pragma once

#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

// A run and the local time of every second it may have read from the clock.
struct TimedRun {
  RunResult Result;
  std::vector<std::tm> Moments;
};

// The clock that the program reads: time() may lag it by a tick.
inline time_t ClockSeconds() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

inline TimedRun RunTimed(const std::string& program, const std::vector<std::string>& args, const TempDir& dir) {
  time_t before = ClockSeconds();
  TimedRun run{RunProgram(program, args, dir.Path), {}};
  time_t after = ClockSeconds();
  for (time_t t = before; t <= after; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    run.Moments.push_back(local);
  }
  return run;
}

// The seconds count of a moment on the game's scale, where 1 January 1970 is
// day 1: one day more than the common count.
inline int64_t GameSeconds(std::tm local) { return static_cast<int64_t>(timegm(&local)) + 86400; }

inline std::string TwoDigitText(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// "Mar 05 09:07:03"
inline std::string TimestampText(const std::tm& t) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::string(months[t.tm_mon]) + " " + TwoDigitText(t.tm_mday) + " " + TwoDigitText(t.tm_hour) + ":" +
         TwoDigitText(t.tm_min) + ":" + TwoDigitText(t.tm_sec);
}

inline const std::string DebugModeLine = "DEBUG MODE: All debug information will be written to DEBUG.LOG\n";
