// Reading a directory's entries straight from the kernel into a buffer of
// the reader's own: a look-up in a directory of the game's few files costs
// its system calls, not an allocation. The first reader open at a time
// borrows the program's one buffer; a reader opened while another reads (a
// listing in the middle of a listing) has a buffer of its own, so that
// neither overwrites the other's entries. The buffer takes memory only as
// far as the kernel fills it (on the stack, each of its pages would be
// touched as the frame is made).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/host/dos_error.h"

namespace Host {

struct DirReader {
  int Handle = -1;
  std::size_t Pos = 0;
  std::size_t End = 0;
  char* Entries = nullptr;
  std::unique_ptr<char[]> Own;  // where the program's buffer was lent to another
  DirReader() = default;
  DirReader(const DirReader&) = delete;
  DirReader& operator=(const DirReader&) = delete;
  ~DirReader();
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
