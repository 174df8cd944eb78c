// A whole file read through the program's own record files, as the tests of
// the host layer check what a name opens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/files.h"

inline std::string ReadWholeFile(std::string_view name) {
  RecordFile f;
  Assign(f, name);
  Reset(f, 1);
  std::string s(static_cast<std::size_t>(FileSize(f)), '\0');
  if (!s.empty()) BlockRead(f, s.data(), static_cast<uint16_t>(s.size()));
  Close(f);
  return s;
}
