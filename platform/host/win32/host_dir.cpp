// The DOS directory search over a Windows directory. Windows' own wildcards
// follow other rules (and match short names too), so the directory is listed
// whole and matched as DOS matches.
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/win32/host_calls.h"
#include "platform/host/win32/host_names.h"

namespace Host {

namespace {

// The entry with the file's own attribute byte.
bool EntryOf(const WIN32_FIND_DATAA& data, uint8_t attrMask, DirEntry& entry) {
  auto attr = static_cast<uint8_t>(data.dwFileAttributes & FileAttr::AnyFile);
  if (!FoundUnderMask(attr, attrMask)) return false;
  entry.Attr = attr;
  entry.Size = static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  entry.Name = data.cFileName;
  return true;
}

}  // namespace

HostResult ListMatches(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& entries) {
  entries.clear();
  HostName name = SplitName(pattern);
  if (name.Base.empty()) return 0;
  // A plain name stands for one file, the one that opening it would open.
  bool plain = !HasWildcards(name.Base);
  WIN32_FIND_DATAA data;
  HANDLE find = Sys.FindFirstFileA((plain ? name.Path() : name.Dir + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    return IsMissing(error) || error == ERROR_ACCESS_DENIED ? HostResult() : LastDosError(HostOp::Read);
  }
  DirEntry entry;
  do {
    std::string_view entryName = data.cFileName;
    if (entryName == "." || entryName == "..") continue;
    if (!plain && !WildcardMatch(name.Base, entryName)) continue;
    if (EntryOf(data, attrMask, entry)) entries.push_back(entry);
  } while (Sys.FindNextFileA(find, &data));
  HostResult code = ::GetLastError() == ERROR_NO_MORE_FILES ? HostResult() : LastDosError(HostOp::Read);
  Sys.FindClose(find);
  if (code != 0) entries.clear();
  return code;
}

}  // namespace Host
