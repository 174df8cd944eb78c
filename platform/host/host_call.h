// One row of a host's system-call table: the call's name, by which the fault
// tests print and pick calls, and the function it goes to. A row is called
// like the function itself.
#pragma once

template <typename Signature>
struct SysCall;

template <typename Result, typename... Args>
struct SysCall<Result(Args...)> {
  using Function = Result (*)(Args...);
  const char* Name;
  Function Call;
  Result operator()(Args... args) const { return Call(args...); }
};

// What a host's list of rows gives as the failed result of a call that
// cannot fail (the end of the process, a clock without an error): the fault
// tests never fail it, only count it and kill the process at it.
struct CannotFail {};

// A host's table made from its one list of rows, X(name, failed result,
// function, type): the struct of rows, the table in use (Sys), the host's own
// calls for putting it back (RealSys), and ForEachHostCall, which calls
// visit.template operator()<&HostCalls::row>(failed) for every row, with what
// its call returns when it fails (CannotFail where it cannot), for code that
// treats the rows alike (the fault tests' counting wrapper). A row cannot be
// in one of them and missing from another.
#define MORALFIX_HOST_CALL_ROW(name, failed, function, ...) SysCall<__VA_ARGS__> name;
#define MORALFIX_HOST_CALL_VISIT(name, failed, function, ...) visit.template operator()<&HostCalls::name>(failed);
#define MORALFIX_HOST_CALL_TABLE(LIST)  \
  struct HostCalls {                    \
    LIST(MORALFIX_HOST_CALL_ROW)        \
  };                                    \
  extern HostCalls Sys;                 \
  extern const HostCalls RealSys;       \
  template <typename Visit>             \
  void ForEachHostCall(Visit&& visit) { \
    LIST(MORALFIX_HOST_CALL_VISIT)      \
  }

// The host's own calls and the table in use, made from the same list, in the
// back end's one source of its table.
#define MORALFIX_HOST_CALL_REAL(name, failed, function, ...) .name = {#name, function},
#define MORALFIX_HOST_CALLS_DEFINED(LIST)                    \
  const HostCalls RealSys = {LIST(MORALFIX_HOST_CALL_REAL)}; \
  HostCalls Sys = RealSys;
