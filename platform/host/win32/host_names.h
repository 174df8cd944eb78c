// DOS names on a Windows directory: the first 79 characters count; Windows
// already takes "\" and "/" as separators and looks names up regardless of
// case.
#pragma once

#include <string>
#include <string_view>

#include "platform/host/win32/host_calls.h"

namespace Host {

struct HostName {
  std::string Dir;   // "" for the current directory, else ending in a separator
  std::string Base;  // as the program spells it
  std::string Path() const { return Dir + Base; }
};

HostName SplitName(std::string_view dosName);

inline bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
inline bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

// Errors that mean "no such entry" to DOS rather than a failed disk.
bool IsMissing(DWORD error);

// The entry of an existing name, as its directory spells it; false, with
// the last error set, when there is none.
bool FindEntry(const HostName& name, WIN32_FIND_DATAA& data);

}  // namespace Host
