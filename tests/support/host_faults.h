// A counting wrapper around every row of the Linux host's system-call table,
// for the fault tests: it counts the calls row by row, and fails one of them
// (with EIO) or kills the process at it.
#pragma once

#include <cerrno>

inline constexpr int MaxHostCallRows = 32;

enum class FaultAction { Count, Fail, Kill };

// What a faulted run leaves for the test that started it. It may lie in
// memory shared with that test, so that it holds when the process is killed.
struct FaultState {
  unsigned long Calls;  // the calls counted towards the target so far
  int Fired;            // 1 once the chosen call was failed or killed at
  char Kind[24];        // the row of that call
  int Rows;             // the rows of the table, named in order
  char RowNames[MaxHostCallRows][24];
  unsigned long RowCalls[MaxHostCallRows];  // every call, row by row
};

// Wraps every row of Host::Sys. The calls of the row named `only` (of every
// row when it is null) count towards the target, and call number `target`
// among them is failed (with the error given) or killed at. A call that
// cannot fail (the end of the process) is only ever killed at.
void InstallFaults(FaultState& state, FaultAction action, unsigned long target, const char* only = nullptr,
                   int error = EIO);
// Puts the host's own calls back.
void RemoveFaults();
