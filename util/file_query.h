// Whether a file is there, and how many bytes the files of a name hold.
#pragma once

#include <cstdint>

#include "platform/runtime/short_string.h"

// True when the directory search finds an entry of the name that is not a
// plain directory.
bool FileExists(String name);
// The sizes of all such entries added up; 0 when there is none. In 64 bits,
// since the older file formats are told by this size: a file of 4 GiB and
// 6,400 bytes is no user file of the older format.
int64_t TotalFileSize(String name);
