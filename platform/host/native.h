// The back end's own services, as the back end of the build defines them
// (platform/host/linux/ or platform/host/win32/). Only the back ends, the
// table of them (native.cpp) and the tests of a back end include this: the
// program calls the host through the table, Host::Vfs.
#pragma once

#include "platform/host/dos_error.h"
#include "platform/host/host.h"

namespace Host {

#define MORALFIX_NATIVE_SERVICE(Result, Name, Params) Result Name Params;
MORALFIX_HOST_SERVICES(MORALFIX_NATIVE_SERVICE)
#undef MORALFIX_NATIVE_SERVICE

}  // namespace Host
