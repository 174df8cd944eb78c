/*
 * Puts a counting wrapper in each slot of the host's call table, so that a test can make one
 * numbered call fail, stop the process or behave oddly. InstallFaults must run first: it stores
 * the plan and the state, numbers the rows and swaps the slots. From then on a call enters
 * Counted, which asks Hit for an outcome and then returns a failure, makes a partial transfer or
 * passes the call to the untouched table Host::RealSys. Allocations take a separate path through
 * AllocationFails, sharing the same counter, plan and state.
 */
#include "support/host_faults.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

#ifdef _WIN32
#include "platform/host/win32/host_calls.h"
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "platform/host/linux/host_calls.h"
#endif

namespace {

// Null until InstallFaults runs. The caller owns what it points to, which must outlive the
// wrappers.
FaultState* State;
// A copy of the caller's plan, but its strings are still the caller's and must last as long as the
// wrappers.
FaultPlan Plan;
std::FILE* Trace;

// One variable for each table member, since a wrapper stored as a plain function pointer can
// capture nothing. InstallFaults fills it.
template <auto Row>
int RowIndex;
// What the row's call returns when it fails, from the host's list of rows.
template <auto Row, typename Result>
Result FailedResult;
// The row that asks the kernel's guard of hard links.
int GuardRow = -1;
int LockRow = -1;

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
  ::SetLastError(static_cast<DWORD>(Plan.Error));
#else
  errno = Plan.Error;
#endif
}

bool Named(const char* name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return std::strcmp(name, n) == 0; });
}

// The names a call is about, found with the host's own calls, not the
// table's, so that they are not counted.
std::string CurrentDirectory() {
  char buffer[4096];
#ifdef _WIN32
  DWORD n = ::GetCurrentDirectoryA(sizeof buffer, buffer);
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : std::string();
#else
  return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
#endif
}

// The file a handle stands for; the current directory for AT_FDCWD.
std::string HandleName([[maybe_unused]] int fd) {
#ifdef _WIN32
  return "";
#else
  // AT_FDCWD is itself negative, so it has to be tested before the check for invalid handles.
  if (fd == AT_FDCWD) return CurrentDirectory();
  if (fd < 0) return "";
  char link[32], buffer[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink(link, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
#endif
}

std::string PathIn(const std::string& dir, const char* path) {
  if (path == nullptr) return "";
  if (*path == '\0') return dir;  // the handle itself (AT_EMPTY_PATH)
#ifdef _WIN32
  bool full = path[0] == '\\' || path[0] == '/' || (path[0] != '\0' && path[1] == ':');
  const char* separator = "\\";
#else
  bool full = path[0] == '/';
  const char* separator = "/";
#endif
  // With dir "/tmp/x", the path "A.VT" gives "/tmp/x/A.VT", while "/etc/A.VT" stays as it is.
  return full || dir.empty() ? std::string(path) : dir + separator + path;
}

// Rows whose first whole-number argument is no handle.
bool TakesNoHandle(const char* row) { return Named(row, {"sigaction", "sigprocmask", "clock_gettime", "_exit"}); }

struct CallNames {
  std::string First, Second;
};

// The names of a call: each path it takes (in the directory of the handle
// just before it, as the *at calls take them), or else the file its first
// argument, a handle, stands for.
template <typename... Args>
CallNames NamesOf(const char* row, Args... args) {
  CallNames names;
  int paths = 0, index = 0, handle = -1, firstInt = -1;
  bool afterHandle = false, firstIsInt = false;
  // Visits the arguments from left to right. For the arguments (3, "A", 4, "B"), First is A in the
  // directory of handle 3 and Second is B in that of handle 4. An argument of any other type
  // between a handle and a path breaks the pair, and the path is then taken in the current
  // directory.
  [[maybe_unused]] auto visit = [&](auto arg) {
    using T = decltype(arg);
    if constexpr (std::is_same_v<T, const char*>) {
      std::string name = PathIn(afterHandle ? HandleName(handle) : CurrentDirectory(), arg);
      (paths++ == 0 ? names.First : names.Second) = name;
      afterHandle = false;
    } else if constexpr (std::is_same_v<T, int>) {
      if (index == 0) firstIsInt = true, firstInt = arg;
      afterHandle = true;
      handle = arg;
    } else {
      afterHandle = false;
    }
    ++index;
  };
  (visit(args), ...);
  if (paths == 0 && firstIsInt && !TakesNoHandle(row)) names.First = HandleName(firstInt);
  return names;
}

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

// Runs a test's command before the call goes on; a command that fails ends
// the process, so that a test never takes a change that was not made for one.
void RunCommand(const char* command, int row, const CallNames& names) {
  SetVariable("FAULT_CALL_ROW", State->RowNames[row]);
  SetVariable("FAULT_CALL_NAME", names.First);
  SetVariable("FAULT_CALL_NAME2", names.Second);
  // A null command becomes "true", because system(nullptr) runs nothing and only reports whether a
  // shell exists.
  if (std::system(command != nullptr ? command : "true") != 0) std::abort();
}

bool IsPartial(FaultAction action) {
  return action == FaultAction::Short || action == FaultAction::Zero || action == FaultAction::Eintr;
}

enum class Outcome { Real, Fail, Partial };

bool CountsAllocations() { return Plan.Only != nullptr && std::strcmp(Plan.Only, AllocationRow) == 0; }

void Record(uint8_t what) {
  // Recorded goes on rising when Sequence is full, so a reader can tell that the list was cut.
  if (State->Recorded < MaxRecordedCalls) State->Sequence[State->Recorded] = what;
  ++State->Recorded;
}

// Counts the call and says what becomes of it.
template <typename NamesOfCall>
Outcome Hit(int row, bool canFail, const NamesOfCall& namesOf) {
  // The totals by row and the trace come before the filters below, so they include calls that do
  // not count towards the target.
  ++State->RowCalls[row];
  if (!CountsAllocations()) Record(static_cast<uint8_t>(row));
  const char* name = State->RowNames[row];
  if (Trace != nullptr) {
    CallNames names = namesOf();
    std::fprintf(Trace, "%llu\t%s\t%s\t%s\n", static_cast<unsigned long long>(State->Recorded), name,
                 names.First.c_str(), names.Second.c_str());
  }
  FaultAction action = Plan.Action;
  if (Plan.Only != nullptr && std::strcmp(Plan.Only, name) != 0) return Outcome::Real;
  // A count run does count these calls, so its total can be higher than that of a fail run over
  // the same steps.
  if (action == FaultAction::Fail && !canFail) return Outcome::Real;
  if (IsPartial(action)) {
    uint8_t transfer = State->RowTransfer[row];
    if (transfer == 0 || (action == FaultAction::Zero && transfer != WriteRow)) return Outcome::Real;
#ifdef _WIN32
    if (action == FaultAction::Eintr) return Outcome::Real;
#endif
  }
  unsigned long n = static_cast<unsigned long>(++State->Calls);
  // With Target 3, calls 4, 5 and so on fail here, while call 3 goes on below so that the state
  // describes the first failure. Returning here also means that a second command set for a later
  // call is not reached.
  if (action == FaultAction::Fail && Plan.FromTargetOn && Plan.Target != 0 && n > Plan.Target) {
    SetError();
    return Outcome::Fail;
  }
  bool chosen = action != FaultAction::Count && n == Plan.Target;
  if (chosen) {
    // The state is filled in before the action, since nothing can be written after Kill. strncpy
    // leaves the last byte of each field alone, so the state must start zeroed for the names to be
    // terminated.
    State->Fired = 1;
    std::strncpy(State->Kind, name, sizeof State->Kind - 1);
    CallNames names = namesOf();
    std::strncpy(State->Name, names.First.c_str(), sizeof State->Name - 1);
    if (action == FaultAction::Kill) Kill();
    if (action == FaultAction::Run) RunCommand(Plan.Command, row, names);
  }
  // This may be the chosen call itself; its second command then runs before the failure or partial
  // transfer is returned.
  if (Plan.ThenTarget != 0 && n == Plan.ThenTarget) {
    RunCommand(Plan.ThenCommand, row, namesOf());
    State->ThenFired = 1;
  }
  if (!chosen || action == FaultAction::Run) return Outcome::Real;
  if (IsPartial(action)) return Outcome::Partial;
  SetError();
  return Outcome::Fail;
}

// A read or write made with fewer bytes, a write that puts none, or one that
// a signal cut off before it began.
template <auto Row, typename Result, typename... Args>
Result Partial(Args... args) {
  // The arguments are copied into a tuple so that the length can be changed before the call is
  // made.
  std::tuple<Args...> call(args...);
#ifdef _WIN32
  if constexpr (sizeof...(Args) == 5) {
    if constexpr (std::is_same_v<std::tuple_element_t<2, decltype(call)>, DWORD>) {
      if (Plan.Action == FaultAction::Zero) {
        if (std::get<3>(call) != nullptr) *std::get<3>(call) = 0;
        return TRUE;
      }
      std::get<2>(call) = std::max<DWORD>(1, std::get<2>(call) / 2);
    }
  }
#else
  // Only a call with the shape of a read or write, with a size_t length third, compiles this
  // branch; half of 512 asks for 256, and 1 stays 1.
  if constexpr (sizeof...(Args) >= 3 && std::is_same_v<Result, ssize_t>) {
    if constexpr (std::is_same_v<std::tuple_element_t<2, decltype(call)>, size_t>) {
      if (Plan.Action == FaultAction::Eintr) {
        errno = EINTR;
        return -1;
      }
      if (Plan.Action == FaultAction::Zero) return 0;
      std::get<2>(call) = std::max<size_t>(1, std::get<2>(call) / 2);
    }
  }
#endif
  // The call goes through RealSys, as Sys would lead back into the wrapper and count it again.
  return std::apply((Host::RealSys.*Row).Call, call);
}

template <auto Row, bool CanFail, typename Result, typename... Args>
Result Counted(Args... args) {
  int row = RowIndex<Row>;
  // The names are passed as a function because finding them costs system calls; Hit asks for them
  // only for a trace, a chosen call or a second command.
  Outcome outcome = Hit(row, CanFail, [&] { return NamesOf(State->RowNames[row], args...); });
  if (outcome == Outcome::Fail) {
    if constexpr (CanFail) return FailedResult<Row, Result>;
  }
  if (outcome == Outcome::Partial) return Partial<Row, Result>(args...);
  // These fixed answers come after Hit, so the calls are still counted and can still be the
  // target.
  if constexpr (std::is_same_v<Result, int> && sizeof...(Args) == 0) {
    if (Plan.HardlinksUnguarded && row == GuardRow) return 0;
  }
  if constexpr (std::is_same_v<Result, int> && sizeof...(Args) == 2) {
    if (Plan.NoLocks && row == LockRow) {
      errno = ENOLCK;
      return -1;
    }
  }
  return (Host::RealSys.*Row).Call(args...);
}

template <auto Row, typename Result, typename... Args, typename Failed>
void Wrap(SysCall<Result(Args...)>& slot, Failed failed) {
  constexpr bool canFail = !std::is_same_v<Failed, CannotFail>;
  if constexpr (canFail) FailedResult<Row, Result> = static_cast<Result>(failed);
  // Each row gets its own instance of Counted, whose address fits the slot's plain function
  // pointer.
  slot.Call = &Counted<Row, canFail, Result, Args...>;
  State->RowCanFail[RowIndex<Row>] = canFail ? 1 : 0;
}

}  // namespace

void InstallFaults(FaultState& state, const FaultPlan& plan) {
  Plan = plan;
  State = &state;
  // The trace is unbuffered so that the lines already written survive a kill.
  if (plan.TracePath != nullptr && (Trace = std::fopen(plan.TracePath, "w")) != nullptr)
    std::setvbuf(Trace, nullptr, _IONBF, 0);
  // Only the row count is reset here. Calls, Fired and the other totals continue from what the
  // caller's state holds.
  State->Rows = 0;
  Host::ForEachHostCall([]<auto Row>(auto failed) {
    int row = State->Rows++;
    if (row >= MaxHostCallRows) std::abort();
    // The index must be set before Wrap, which uses it to fill RowCanFail.
    RowIndex<Row> = row;
    const char* name = (Host::RealSys.*Row).Name;
    std::strncpy(State->RowNames[row], name, sizeof State->RowNames[row] - 1);
    State->RowTransfer[row] = Named(name, {"pread", "read", "ReadFile"})      ? ReadRow
                              : Named(name, {"pwrite", "write", "WriteFile"}) ? WriteRow
                                                                              : 0;
    if (std::strcmp(name, "protected_hardlinks") == 0) GuardRow = row;
    if (std::strcmp(name, "flock") == 0) LockRow = row;
    // Only Sys is changed. Wrappers call RealSys, so installing again replaces them and does not
    // nest them.
    Wrap<Row>(Host::Sys.*Row, failed);
  });
}

void InstallFaults(FaultState& state, FaultAction action, unsigned long target, const char* only, int error,
                   const char* command) {
  FaultPlan plan;
  plan.Action = action;
  plan.Target = target;
  plan.Only = only;
  plan.Error = error;
  plan.Command = command;
  InstallFaults(state, plan);
}

// State and Plan stay set, so AllocationFails still answers by the last plan.
void RemoveFaults() { Host::Sys = Host::RealSys; }

bool AllocationFails(const void* site) {
  // An allocation can come before InstallFaults, when there is no state yet. Nothing in this
  // function may allocate, since operator new calls it and would re-enter it.
  if (State == nullptr || !CountsAllocations()) return false;
  auto address = reinterpret_cast<uintptr_t>(site);
  // Folds the call site into one byte: 0x401234 gives 0x34 ^ 0x12 ^ 0x40 = 0x66. Different sites
  // can share a value.
  Record(static_cast<uint8_t>((address ^ address >> 8 ^ address >> 16) & 0xFF));
  unsigned long n = static_cast<unsigned long>(++State->Calls);
  if (Plan.Action != FaultAction::Fail || Plan.Target == 0 || n < Plan.Target) return false;
  if (n == Plan.Target) {
    State->Fired = 1;
    std::strncpy(State->Kind, AllocationRow, sizeof State->Kind - 1);
  }
  // With Target 2, the first allocation succeeds and the second fails; the third fails only with
  // FromTargetOn.
  return n == Plan.Target || Plan.FromTargetOn;
}
