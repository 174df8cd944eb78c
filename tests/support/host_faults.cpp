/*
 * Counts the program's host calls and can make a chosen one fail, end the process or run a command
 * first. InstallFaults numbers the host's calls and puts a Counted wrapper in each slot of
 * Host::Sys; the wrapper asks Hit, then returns the stored failure value or goes on to
 * Host::RealSys. The plan sits in file-wide variables, so one is in force at a time, until
 * RemoveFaults restores the table.
 */
#include "support/host_faults.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#ifdef _WIN32
#include "platform/host/win32/host_calls.h"
#else
#include <signal.h>

#include "platform/host/linux/host_calls.h"
#endif

namespace {

FaultState* State;
FaultAction Action;
unsigned long Target;
const char* Only;
int Error;
const char* Command;

// A slot holds a plain function pointer, so Counted finds its row number through its template
// argument.
template <auto Row>
int RowIndex;
// What the row's call returns when it fails, from the host's list of rows.
template <auto Row, typename Result>
Result FailedResult;

// Ends the process at once, running none of its code: SIGKILL, or on Windows
// TerminateProcess with the status of a process that SIGKILL ended.
[[noreturn]] void Kill() {
#ifdef _WIN32
  ::TerminateProcess(::GetCurrentProcess(), 128 + 9);
#else
  raise(SIGKILL);
#endif
  std::abort();
}

void SetError() {
#ifdef _WIN32
  ::SetLastError(static_cast<DWORD>(Error));
#else
  errno = Error;
#endif
}

// True when this call is the one to fail.
bool Hit(int row, bool canFail) {
  ++State->RowCalls[row];
  if (State->Recorded < MaxRecordedCalls) State->Sequence[State->Recorded] = static_cast<uint8_t>(row);
  ++State->Recorded;
  const char* name = State->RowNames[row];
  if (Only != nullptr && std::strcmp(Only, name) != 0) return false;
  if (Action == FaultAction::Fail && !canFail) return false;
  // Only calls that pass the filters above are numbered, from 1: with Only set and Target 3, the
  // third call of that name is hit, whatever other calls come between.
  unsigned long n = static_cast<unsigned long>(++State->Calls);
  if (Action == FaultAction::Count || n != Target) return false;
  State->Fired = 1;
  std::strncpy(State->Kind, name, sizeof State->Kind - 1);
  if (Action == FaultAction::Kill) Kill();
  if (Action == FaultAction::Run) {
    if (std::system(Command) != 0) std::abort();
    return false;
  }
  SetError();
  return true;
}

template <auto Row, bool CanFail, typename Result, typename... Args>
Result Counted(Args... args) {
  // Hit is never true for a row that cannot fail, so such a call goes through to the host.
  if (Hit(RowIndex<Row>, CanFail)) {
    if constexpr (CanFail) return FailedResult<Row, Result>;
  }
  return (Host::RealSys.*Row).Call(args...);
}

template <auto Row, typename Result, typename... Args, typename Failed>
void Wrap(SysCall<Result(Args...)>& slot, Failed failed) {
  constexpr bool canFail = !std::is_same_v<Failed, CannotFail>;
  if constexpr (canFail) FailedResult<Row, Result> = static_cast<Result>(failed);
  slot.Call = &Counted<Row, canFail, Result, Args...>;
  State->RowCanFail[RowIndex<Row>] = canFail ? 1 : 0;
}

}  // namespace

// The state and both strings are kept by pointer and must outlive the faults. Only Rows is reset;
// the other counts go on from what the state holds.
void InstallFaults(FaultState& state, FaultAction action, unsigned long target, const char* only, int error,
                   const char* command) {
  Error = error;
  Command = command;
  State = &state;
  Action = action;
  Target = target;
  Only = only;
  State->Rows = 0;
  Host::ForEachHostCall([]<auto Row>(auto failed) {
    int row = State->Rows++;
    if (row >= MaxHostCallRows) std::abort();
    // Set before Wrap, which uses it as an index.
    RowIndex<Row> = row;
    std::strncpy(State->RowNames[row], (Host::RealSys.*Row).Name, sizeof State->RowNames[row] - 1);
    Wrap<Row>(Host::Sys.*Row, failed);
  });
}

void RemoveFaults() { Host::Sys = Host::RealSys; }
