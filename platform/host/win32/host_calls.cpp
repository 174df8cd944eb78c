#include "platform/host/win32/host_calls.h"

#include <stdlib.h>

namespace Host {

namespace {
// FormatMessageA's list of inserts has a type that a template argument
// cannot carry: a plain function stands in, for messages without inserts.
DWORD FormatMessageCall(DWORD flags, DWORD message, LPSTR buffer, DWORD size) {
  return ::FormatMessageA(flags, nullptr, message, 0, buffer, size, nullptr);
}
}  // namespace

MORALFIX_HOST_CALLS_DEFINED(MORALFIX_WIN32_HOST_CALLS)

}  // namespace Host
