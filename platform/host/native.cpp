#include "platform/host/native.h"

#include <type_traits>

namespace Host {

namespace {

// A back end's service in a slot of the table, its HostResult given as the
// plain code it holds. The slots take plain codes because a layer in front
// of the host (the look's overlay, a test's) answers some calls itself and
// passes on the code it got for others; the rule that a code comes with its
// reason binds the back ends, whose failures every layer passes on.
template <auto Service>
struct Slot;
template <typename Result, typename... Args, Result (*Service)(Args...)>
struct Slot<Service> {
  static std::conditional_t<std::is_same_v<Result, HostResult>, uint8_t, Result> Call(Args... args) {
    return Service(args...);
  }
};

// The back end's own table, known to this file alone: the program, and any
// layer in front of the host, reach it only through Vfs.
const Services Native = {
#define MORALFIX_NATIVE_ROW(Result, Name, Params) .Name = Slot<&Name>::Call,
    MORALFIX_HOST_SERVICES(MORALFIX_NATIVE_ROW)
#undef MORALFIX_NATIVE_ROW
};

}  // namespace

const Services* Vfs = &Native;

}  // namespace Host
