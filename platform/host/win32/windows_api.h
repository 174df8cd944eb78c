// windows.h as the Windows host layer and its tests include it: without the
// rarely used parts and the min and max macros, and without the macros that
// would rename the host layer's own CreateFile, DeleteFile and ReplaceFile.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which they need.
#include <sddl.h>
#include <shellapi.h>

#undef CreateFile
#undef DeleteFile
#undef ReplaceFile
