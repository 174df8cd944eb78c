#include "platform/host/native.h"

namespace Host {

namespace {

// The back end's own table, known to this file alone: the program, and any
// layer in front of the host, reach it only through Vfs.
const Services Native = {
#define MORALFIX_NATIVE_ROW(Result, Name, Params) .Name = &Name,
    MORALFIX_HOST_SERVICES(MORALFIX_NATIVE_ROW)
#undef MORALFIX_NATIVE_ROW
};

}  // namespace

const Services* Vfs = &Native;

}  // namespace Host
