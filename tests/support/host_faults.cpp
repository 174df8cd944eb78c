#include "support/host_faults.h"

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/host/linux/host_calls.h"

namespace {

FaultState* State;
FaultAction Action;
unsigned long Target;
const char* Only;
int Error;

template <auto Row>
int RowIndex;

// True when this call is the one to fail.
bool Hit(int row, bool canFail) {
  ++State->RowCalls[row];
  const char* name = State->RowNames[row];
  if (Only != nullptr && std::strcmp(Only, name) != 0) return false;
  unsigned long n = ++State->Calls;
  if (Action == FaultAction::Count || n != Target) return false;
  if (Action == FaultAction::Fail && !canFail) return false;
  State->Fired = 1;
  std::strncpy(State->Kind, name, sizeof State->Kind - 1);
  if (Action == FaultAction::Kill) raise(SIGKILL);
  errno = Error;
  return true;
}

template <auto Row, typename Result, typename... Args>
Result Counted(Args... args) {
  if (Hit(RowIndex<Row>, !std::is_void_v<Result>)) {
    if constexpr (std::is_pointer_v<Result>) return nullptr;
    else if constexpr (!std::is_void_v<Result>) return static_cast<Result>(-1);
  }
  return (Host::RealSys.*Row).Call(args...);
}

template <auto Row, typename Result, typename... Args>
void Wrap(SysCall<Result(Args...)>& slot) {
  slot.Call = &Counted<Row, Result, Args...>;
}

}  // namespace

void InstallFaults(FaultState& state, FaultAction action, unsigned long target, const char* only, int error) {
  Error = error;
  State = &state;
  Action = action;
  Target = target;
  Only = only;
  State->Rows = 0;
  Host::ForEachHostCall([]<auto Row>() {
    int row = State->Rows++;
    if (row >= MaxHostCallRows) std::abort();
    RowIndex<Row> = row;
    std::strncpy(State->RowNames[row], (Host::RealSys.*Row).Name, sizeof State->RowNames[row] - 1);
    Wrap<Row>(Host::Sys.*Row);
  });
}

void RemoveFaults() { Host::Sys = Host::RealSys; }
