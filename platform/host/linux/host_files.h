// What the Linux back end's open files tell its other parts.
#pragma once

#include <string_view>

namespace Host {

// The handle the run holds open on a DOS name of the game directory (the
// one it reads an old file through while the file's replacement is made), or
// -1 when none is open.
int OpenHandleOf(std::string_view dosName);

}  // namespace Host
