/*
 * Splits DOS names, looks up their directory entries and sorts Windows' errors, so that a caller
 * whose FindEntry fails can ask IsMissing whether the last error means no entry or a real failure.
 */
#include "platform/host/win32/host_names.h"

#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"

namespace Host {

HostName SplitName(std::string_view dosName) {
  // Cut before the split, so a separator past the limit does not count.
  std::string name(dosName.substr(0, MaxFileName));
  std::size_t separator = name.find_last_of("\\/");
  if (separator == std::string::npos) return {"", name};
  // "DATA\X.DAT" gives "DATA\" and "X.DAT"; Dir keeps the separator, so Path only has to join the
  // two.
  return {name.substr(0, separator + 1), name.substr(separator + 1)};
}

bool IsMissing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return true;
    // Access denied, for one, ends here and stays a failure.
    default: return false;
  }
}

bool FindEntry(const HostName& name, WIN32_FIND_DATAA& data) {
  // A wildcard would stand for some other file.
  if (name.Base.empty() || HasWildcards(name.Base)) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  HANDLE find = Sys.FindFirstFileA(name.Path().c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  // The search has already filled data, so its handle can go at once.
  Sys.FindClose(find);
  return true;
}

}  // namespace Host
