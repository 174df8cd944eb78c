// Reading a directory's entries straight from the kernel into one buffer
// of the program's: a look-up in a directory of the game's few files costs
// its system calls, not an allocation, and the buffer takes memory only as
// far as the kernel fills it (on the stack, each of its pages would be
// touched as the frame is made). The program reads one directory at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/host/dos_error.h"

namespace Host {

struct DirReader {
  int Handle = -1;
  std::size_t Pos = 0;
  std::size_t End = 0;
};

// Opens a directory (a handle, or AT_FDCWD for the current one) for reading:
// 0, or the DOS code of a failure; a directory that is missing, is no
// directory or may not be read is no failure but an empty listing (Handle
// stays -1).
HostResult OpenDirectory(DirReader& reader, int dir);
// The next entry's name, "." and ".." included; false at the end or on a
// failure, which `code` tells.
bool NextEntry(DirReader& reader, std::string_view& name, HostResult& code);
void CloseDirectory(DirReader& reader);

}  // namespace Host
