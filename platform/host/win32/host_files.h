// What the files of a Windows host hold for the rest of the back end.
#pragma once

#include <string_view>

#include "platform/host/win32/windows_api.h"

namespace Host {

// The handle of the file the run holds open under a DOS name (opened
// through OpenFile, the latest such open), or INVALID_HANDLE_VALUE.
HANDLE HeldHandleOf(std::string_view dosName);

}  // namespace Host
