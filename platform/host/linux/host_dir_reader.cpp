#include "platform/host/linux/host_dir_reader.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/host/dos_error.h"
#include "platform/host/linux/host_calls.h"

namespace Host {

namespace {
// The entries read last, for the one directory being read.
alignas(8) char Entries[32768];
}  // namespace

HostResult OpenDirectory(DirReader& reader, int dir) {
  reader.Pos = reader.End = 0;
  reader.Handle = Sys.openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (reader.Handle >= 0) return 0;
  int err = errno;
  if (err == ENOENT || err == ENOTDIR || err == EACCES) return 0;
  return DosErrorFromHost(err, HostOp::Other);
}

bool NextEntry(DirReader& reader, std::string_view& name, HostResult& code) {
  code = 0;
  if (reader.Handle < 0) return false;
  if (reader.Pos >= reader.End) {
    ssize_t got = Sys.getdents64(reader.Handle, Entries, sizeof Entries);
    if (got < 0) code = DosErrorFromHost(errno, HostOp::Read);
    if (got <= 0) return false;
    reader.Pos = 0;
    reader.End = static_cast<std::size_t>(got);
  }
  const auto* entry = reinterpret_cast<const dirent64*>(Entries + reader.Pos);
  reader.Pos += entry->d_reclen;
  name = entry->d_name;
  return true;
}

void CloseDirectory(DirReader& reader) {
  if (reader.Handle >= 0) Sys.close(reader.Handle);
  reader.Handle = -1;
}

}  // namespace Host
