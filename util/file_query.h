// Whether a file is there, and how many bytes the files of a name hold.
#pragma once

#include <cstdint>

#include "platform/runtime/short_string.h"

// True when the directory search finds an entry of the name that is not a
// plain directory.
bool FileExists(String name);
// The sizes of all such entries added up; 0 when there is none.
int32_t TotalFileSize(String name);
