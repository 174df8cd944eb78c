// A whole file read through the program's own record files, as the tests of
// the host layer check what a name opens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/host.h"
#include "platform/runtime/files.h"

inline std::string ReadWholeFile(std::string_view name) {
  RecordFile f;
  Assign(f, name);
  Reset(f, 1);
  int64_t size = 0;
  if (Host::Vfs->SizeOf(f.Handle, size) != 0) size = 0;
  std::string s(static_cast<std::size_t>(size), '\0');
  if (!s.empty()) BlockRead(f, s.data(), static_cast<uint16_t>(s.size()));
  Close(f);
  return s;
}
