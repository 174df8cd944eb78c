// A system call that a signal cut short (EINTR) is made again, here alone:
// a break only sets its flag, and the program sees it at its next
// operation. close is never made again: Linux has let go of the descriptor
// whatever it says.
#pragma once

#include <cerrno>

namespace Host {

template <typename Call>
auto Retried(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace Host
