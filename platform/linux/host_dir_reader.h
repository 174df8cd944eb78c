// Reading a directory's entries straight from the kernel into a buffer on
// the stack: a look-up in a directory of the game's few files costs its
// system calls, not an allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Host {

struct DirReader {
  int Handle = -1;
  std::size_t Pos = 0;
  std::size_t End = 0;
  alignas(8) char Buffer[32768];
};

// 0, or the DOS code of a failure; a directory that is missing, is no
// directory or may not be read is no failure but an empty listing
// (Handle stays -1).
uint8_t OpenDirectory(DirReader& reader, const char* path);
// The next entry's name, "." and ".." included; false at the end or on a
// failure, which `code` tells.
bool NextEntry(DirReader& reader, std::string_view& name, uint8_t& code);
void CloseDirectory(DirReader& reader);

}  // namespace Host
