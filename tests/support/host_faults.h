// A counting wrapper around every row of the host's system-call table (the
// Linux one, or the Windows one in a Windows build), for the fault tests: it
// counts the calls row by row, and fails one of them (with EIO, or Windows'
// ERROR_IO_DEVICE) or kills the process at it.
#pragma once

#include <cerrno>
#include <cstdint>

inline constexpr int MaxHostCallRows = 64;
// The calls of a run recorded one by one; a full run of the old game makes
// some 1,600.
inline constexpr int MaxRecordedCalls = 16384;

// Run: at the chosen call, a shell command runs first (another writer, a
// member swapping a directory), and the call goes on as the host's own.
enum class FaultAction { Count, Fail, Kill, Run };

// What a faulted run leaves for the test that started it. It may lie in
// memory shared with that test, so that it holds when the process is killed.
// Its fields have the same sizes on every host, so that a test on Linux
// reads what a Windows run left.
struct FaultState {
  uint64_t Calls;  // the calls counted towards the target so far
  int32_t Fired;   // 1 once the chosen call was failed or killed at
  char Kind[32];   // the row of that call
  int32_t Rows;    // the rows of the table, named in order
  char RowNames[MaxHostCallRows][32];
  uint64_t RowCalls[MaxHostCallRows];   // every call, row by row
  uint64_t Recorded;                    // every call, of every row; the first MaxRecordedCalls in Sequence
  uint8_t RowCanFail[MaxHostCallRows];  // 1 for a row whose call a fail run may fail
  uint8_t Sequence[MaxRecordedCalls];   // the row of each call, in the order made
};
static_assert(sizeof(FaultState) == 56 + MaxHostCallRows * 41 + MaxRecordedCalls,
              "a fault state is laid out alike on every host");

// The error that a failed call reports unless the test names another: an
// error of the device, which a read, a write and any other call each report
// with a code of their own.
#ifdef _WIN32
inline constexpr int DefaultFaultError = 1117;  // ERROR_IO_DEVICE
#else
inline constexpr int DefaultFaultError = EIO;
#endif

// Wraps every row of Host::Sys. The calls of the row named `only` (of every
// row when it is null) count towards the target, and call number `target`
// among them is failed (with the error given) or killed at. A call that
// cannot fail (the end of the process, the clock of Windows) is only ever
// killed at: in a run that fails a call, it is not counted.
void InstallFaults(FaultState& state, FaultAction action, unsigned long target, const char* only = nullptr,
                   int error = DefaultFaultError, const char* command = nullptr);
// Puts the host's own calls back.
void RemoveFaults();
