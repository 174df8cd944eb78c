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
