// The DOS directory search over a Linux directory.
#include <cerrno>
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_dir_reader.h"
#include "platform/host/linux/host_links.h"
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

namespace {

// What a search may pass over as no entry: nothing there, or a wrong path.
// A failure of the disk is the search's.
bool NoEntry(uint8_t code) { return code == DosError::FileNotFound || code == DosError::PathNotFound; }

// A name walked for a search: 0 with the status of the file it leads to, or
// with that of the entry itself where it is a link that the run refuses to
// follow (one of another user's, a loop), so that the open that follows says
// why; `there` false where nothing stands. A failure of the disk on the way
// is the search's.
HostResult Found(const DosPath& name, bool afresh, Resolved& file, bool& there) {
  HostResult code = Resolve(name, file, afresh);
  bool refused = code == DosError::AccessDenied || code == DosError::PathNotFound;
  there = code == 0 ? file.Exists : refused && !file.Entry.empty();
  if (code == 0 || there) {
    if (code != 0) {
      file.Status = {};
      file.Status.st_mode = S_IFREG | S_IRUSR | S_IWUSR;
    }
    return 0;
  }
  return NoEntry(code) ? HostResult() : code;
}

}  // namespace

HostResult ListMatches(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& entries) {
  entries.clear();
  DosPath name = SplitName(pattern);
  std::string_view base = name.Base();
  if (base.empty()) return 0;
  DirEntry entry;
  Resolved file;

  // A plain name stands for one file, the one that opening it would open.
  if (!HasWildcards(base)) {
    bool there = false;
    if (HostResult code = Found(name, true, file, there); code != 0 || !there) return code;
    // The search reads the directory each time; the file it finds holds for
    // the opens that follow.
    if (!name.HasDir()) {
      NameRecord& record = RecordFor(name.Full);
      if (record.Host != file.Entry) record = {name.Full, file.Entry, false};
    }
    if (EntryOf(file.Status, file.Entry, attrMask, entry)) entries.push_back(entry);
    return 0;
  }

  // The directory the pattern names, walked as any name is.
  DirHandle folder;
  if (name.HasDir()) {
    std::string dirPart = name.Full.substr(0, name.BaseStart);
    HostResult code = Resolve(SplitName(dirPart + "."), file);
    if (code != 0) return NoEntry(code) ? HostResult() : code;
    if (!file.Exists || !S_ISDIR(file.Status.st_mode)) return 0;
    int fd = Sys.openat(file.Dir.Get(), file.Name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return IsMissing(errno) ? HostResult() : DosErrorFromHost(errno, HostOp::Other);
    folder.Reset(fd);
  }
  DirReader dir;
  if (HostResult code = OpenDirectory(dir, folder.Get()); code != 0) return code;
  std::string_view entryName;
  HostResult code = 0;
  struct stat st;
  while (NextEntry(dir, entryName, code)) {
    if (entryName == "." || entryName == ".." || !WildcardMatch(base, entryName)) continue;
    std::string found(entryName);
    if (Sys.fstatat(folder.Get(), found.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since the listing: no entry.
      if (IsMissing(errno)) continue;
      code = DosErrorFromHost(errno, HostOp::Other);
      break;
    }
    if (S_ISLNK(st.st_mode)) {
      // A link by the rules, as its open would follow it.
      bool there = false;
      code = Found(SplitName(name.Full.substr(0, name.BaseStart) + found), false, file, there);
      if (code != 0) break;
      if (!there) continue;
      st = file.Status;
    }
    if (EntryOf(st, found, attrMask, entry)) entries.push_back(entry);
  }
  CloseDirectory(dir);
  if (code != 0) entries.clear();
  return code;
}

}  // namespace Host
