// A counting wrapper around every row of the host's system-call table (the
// Linux one, or the Windows one in a Windows build), for the fault tests: it
// counts the calls row by row, and fails one of them (with EIO, or Windows'
// ERROR_IO_DEVICE), kills the process at it, changes the world before it,
// or gives a read or write a partial result.
#pragma once

#include <cerrno>
#include <cstdint>

inline constexpr int MaxHostCallRows = 64;
// The calls of a run recorded one by one; a full run of the old game makes
// some 1,600.
inline constexpr int MaxRecordedCalls = 16384;
// The longest name of a call that a fault state keeps, its end included.
inline constexpr int MaxCallName = 252;

// Run: at the chosen call, a shell command runs first (another writer, a
// member swapping a directory), and the call goes on as the host's own.
// Short, Zero, Eintr: the chosen read or write (the rows of RowTransfer) is
// made with half the bytes asked (one at least), or, a write, returns 0 with
// nothing written, or fails with EINTR without being made; only the calls
// of those rows count (writes alone for Zero). Windows has no EINTR: there
// Eintr counts no call.
enum class FaultAction { Count, Fail, Kill, Run, Short, Zero, Eintr };

// Transfers, as RowTransfer gives them.
inline constexpr uint8_t ReadRow = 1, WriteRow = 2;

// What a faulted run leaves for the test that started it. It may lie in
// memory shared with that test, so that it holds when the process is killed.
// Its fields have the same sizes on every host, so that a test on Linux
// reads what a Windows run left.
struct FaultState {
  uint64_t Calls;  // the calls counted towards the target so far
  int32_t Fired;   // 1 once the chosen call was failed, killed at or changed
  char Kind[32];   // the row of that call
  int32_t Rows;    // the rows of the table, named in order
  char RowNames[MaxHostCallRows][32];
  uint64_t RowCalls[MaxHostCallRows];    // every call, row by row
  uint64_t Recorded;                     // every call, of every row; the first MaxRecordedCalls in Sequence
  uint8_t RowCanFail[MaxHostCallRows];   // 1 for a row whose call a fail run may fail
  uint8_t Sequence[MaxRecordedCalls];    // the row of each call, in the order made
  int32_t ThenFired;                     // 1 once the second command ran
  uint8_t RowTransfer[MaxHostCallRows];  // ReadRow or WriteRow for a row that moves bytes, else 0
  char Name[MaxCallName];                // the name the chosen call was about (FAULT_CALL_NAME), cut to fit
};
static_assert(sizeof(FaultState) == 56 + 4 + MaxCallName + MaxHostCallRows * 42 + MaxRecordedCalls,
              "a fault state is laid out alike on every host");

// The error that a failed call reports unless the test names another: an
// error of the device, which a read, a write and any other call each report
// with a code of their own.
#ifdef _WIN32
inline constexpr int DefaultFaultError = 1117;  // ERROR_IO_DEVICE
#else
inline constexpr int DefaultFaultError = EIO;
#endif

// What a fault run does, and where.
struct FaultPlan {
  FaultAction Action = FaultAction::Count;
  // The call hit, by its number among the counted calls (0: none).
  unsigned long Target = 0;
  // A fail run fails every counted call from Target on, not that one alone
  // (a lock call cut short every time, a heap that stays exhausted).
  bool FromTargetOn = false;
  // Only the calls of the row of this name count (every row's when null).
  const char* Only = nullptr;
  int Error = DefaultFaultError;
  // Run's shell command. It runs in the run's working directory, and is
  // told the row of the call (FAULT_CALL_ROW) and the name the call is
  // about (FAULT_CALL_NAME, a full path: the path it takes, in the directory
  // of the handle it takes with it, or the file a handle stands for; a
  // rename's second name in FAULT_CALL_NAME2); empty when it is about none.
  const char* Command = nullptr;
  // A second command at a later call, counted as Target is (0: none).
  unsigned long ThenTarget = 0;
  const char* ThenCommand = nullptr;
  // The kernel's guard of hard links (the row protected_hardlinks) answered
  // as off (0), whatever the host's setting.
  bool HardlinksUnguarded = false;
  // Every lock (the row flock) answered as a file system without locks
  // answers it (ENOLCK).
  bool NoLocks = false;
  // When set, every call is written to this file as it is made, one a line:
  // its number among all calls, its row, the name it is about.
  const char* TracePath = nullptr;
};

// The row name that counts the program's allocations (operator new) in
// place of the host's calls: the Nth fails as a heap that cannot give it
// does (from then on, with FromTargetOn: a heap that stays exhausted), and a
// count run records a hash of each allocation's call site in Sequence in
// place of rows.
inline constexpr const char AllocationRow[] = "new";
// Whether the allocation being made, from the call site given, is to fail;
// fault-run's operator new asks before each one.
bool AllocationFails(const void* site);

// Wraps every row of Host::Sys as the plan says. A call that cannot fail
// (the end of the process, the clock of Windows) is only ever killed at or
// changed before: in a run that fails a call, it is not counted.
void InstallFaults(FaultState& state, const FaultPlan& plan);
// The calls of the row named `only` (of every row when it is null) count
// towards the target, and call number `target` among them is failed (with
// the error given), killed at, or has the command run before it.
void InstallFaults(FaultState& state, FaultAction action, unsigned long target, const char* only = nullptr,
                   int error = DefaultFaultError, const char* command = nullptr);
// Puts the host's own calls back.
void RemoveFaults();
