// Runs of the built programs for the door session's tests: the startup-state
// output as a table, and the wall clock's seconds during a run.
#pragma once

#include <time.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_dir.h"

// startup-state's "Name=value" lines; other lines are left out.
inline std::map<std::string, std::string> ParseState(const std::string& out) {
  std::map<std::string, std::string> state;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    std::string line = out.substr(start, end - start);
    std::size_t eq = line.find('=');
    if (eq != std::string::npos) state[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return state;
}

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
