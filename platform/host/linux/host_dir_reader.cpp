/*
 * Lists a directory in batches: opening claims a buffer, each step hands out one record, and the
 * kernel is asked again only when the batch is used up. Closing gives up descriptor and buffer
 * together, and a failed open claims neither.
 */
#include "platform/host/linux/host_dir_reader.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/host/dos_error.h"
#include "platform/host/linux/host_calls.h"

namespace Host {

namespace {
constexpr std::size_t BufferSize = 32768;
alignas(8) char Shared[BufferSize];
bool Lent = false;

void GiveBack(DirReader& reader) {
  // A reader with its own block, or none, leaves the loan alone: another may still hold it.
  if (reader.Entries == Shared) Lent = false;
  reader.Entries = nullptr;
  reader.Own.reset();
}
}  // namespace

DirReader::~DirReader() { CloseDirectory(*this); }

HostResult OpenDirectory(DirReader& reader, int dir) {
  // A reused reader returns its loan first, or it would find Lent set by itself and allocate.
  CloseDirectory(reader);
  reader.Pos = reader.End = 0;
  reader.Handle = Sys.openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (reader.Handle >= 0) {
    if (!Lent) {
      Lent = true;
      reader.Entries = Shared;
    } else {
      // Aligned as new aligns any block: enough for the kernel's entries.
      reader.Own = std::make_unique_for_overwrite<char[]>(BufferSize);
      reader.Entries = reader.Own.get();
    }
    return 0;
  }
  int err = errno;
  if (err == ENOENT || err == ENOTDIR || err == EACCES) return 0;
  return DosErrorFromHost(err, HostOp::Other);
}

bool NextEntry(DirReader& reader, std::string_view& name, HostResult& code) {
  code = 0;
  if (reader.Handle < 0) return false;
  // With End at 96, records are served until Pos reaches 96; the refill then overwrites them.
  if (reader.Pos >= reader.End) {
    ssize_t got = Sys.getdents64(reader.Handle, reader.Entries, BufferSize);
    if (got < 0) code = DosErrorFromHost(errno, HostOp::Read);
    if (got <= 0) return false;
    reader.Pos = 0;
    reader.End = static_cast<std::size_t>(got);
  }
  const auto* entry = reinterpret_cast<const dirent64*>(reader.Entries + reader.Pos);
  reader.Pos += entry->d_reclen;
  // A view into the buffer: copy it to keep it past the next refill or the close.
  name = entry->d_name;
  return true;
}

void CloseDirectory(DirReader& reader) {
  if (reader.Handle >= 0) Sys.close(reader.Handle);
  // Makes a second close, as from the destructor, do nothing.
  reader.Handle = -1;
  GiveBack(reader);
}

}  // namespace Host
