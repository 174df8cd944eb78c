// The DOS directory search over a Linux directory.
#include <cerrno>
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_dir_reader.h"
#include "platform/host/linux/host_names.h"

namespace Host {

namespace {

// The DOS attribute byte of a host entry: a directory or a file, and
// whether it is read-only.
bool EntryOf(const struct stat& st, std::string_view name, uint8_t attrMask, DirEntry& entry) {
  uint8_t attr = S_ISDIR(st.st_mode) ? FileAttr::Directory : FileAttr::Archive;
  if (IsReadOnly(st)) attr |= FileAttr::ReadOnly;
  if (!FoundUnderMask(attr, attrMask)) return false;
  entry.Attr = attr;
  entry.Size = st.st_size;
  entry.Name = std::string(name);
  return true;
}

}  // namespace

HostResult ListMatches(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& entries) {
  entries.clear();
  HostName name = SplitName(pattern);
  std::string_view base = name.Base();
  if (base.empty()) return 0;
  DirEntry entry;
  struct stat st;

  // A plain name stands for one file, the one that opening it would open.
  if (!HasWildcards(base)) {
    HostPath path;
    if (HostResult code = ExistingPath(name, path, &st); code != 0) return code;
    if (path.empty()) return 0;
    // The search reads the directory each time; the files it finds hold for
    // the opens that follow.
    Remember(pattern, path);
    if (EntryOf(st, path.View().substr(name.BaseStart), attrMask, entry)) entries.push_back(entry);
    return 0;
  }

  DirReader dir;
  if (HostResult code = OpenDirectory(dir, name.Dir().c_str()); code != 0) return code;
  std::string_view entryName;
  HostResult code = 0;
  while (NextEntry(dir, entryName, code)) {
    if (entryName == "." || entryName == ".." || !WildcardMatch(base, entryName)) continue;
    if (Sys.stat(name.WithBase(entryName).c_str(), &st) != 0) {
      // Gone since the listing, or a dangling link: no entry.
      if (IsMissing(errno)) continue;
      code = DosErrorFromHost(errno, HostOp::Other);
      break;
    }
    if (EntryOf(st, entryName, attrMask, entry)) entries.push_back(entry);
  }
  CloseDirectory(dir);
  if (code != 0) entries.clear();
  return code;
}

}  // namespace Host
