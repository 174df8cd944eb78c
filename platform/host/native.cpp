#include "platform/host/native.h"

namespace Host {

const Services Native = {
#define MORALFIX_NATIVE_ROW(Result, Name, Params) .Name = Name,
    MORALFIX_HOST_SERVICES(MORALFIX_NATIVE_ROW)
#undef MORALFIX_NATIVE_ROW
};

const Services* Vfs = &Native;

}  // namespace Host
