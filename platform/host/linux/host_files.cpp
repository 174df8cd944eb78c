// Files on a Linux host: DOS names looked up case-insensitively, the DOS
// read-only attribute kept as the owner's write bit.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_files.h"
#include "platform/host/linux/host_links.h"
#include "platform/host/linux/host_modes.h"
#include "platform/host/linux/host_names.h"
#include "platform/host/linux/host_retry.h"

namespace Host {

namespace {

// The host file is named in what failed when it is spelled otherwise than
// the program names it.
HostResult About(HostResult code, const std::string& file, const DosPath& name) {
  if (!file.empty() && file != name.Full) code.About(file);
  return code;
}

// What an open handle carries beside its descriptor: whether it may be
// written in place (not a file with other hard links, in a root run that the
// kernel does not guard: a conversion opens the old file for writing, reads
// it and replaces it by a rename), and the DOS name it was opened by, so
// that a replacement of the file takes the old file's identity from the
// handle it was read through. Kept by descriptor.
struct FileState {
  bool NotInPlace = false;
  std::string Dos;
};
std::vector<FileState> States;

FileState& StateOf(int fd) {
  if (static_cast<std::size_t>(fd) >= States.size()) States.resize(static_cast<std::size_t>(fd) + 1);
  return States[static_cast<std::size_t>(fd)];
}

// What the kernel would answer an open for writing of the file open on the
// handle, asked on the handle (its effective ids, as the open's): 0, or
// the open's code.
HostResult ProbeWrite(int fd, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return DosErrorFromHost(EISDIR, HostOp::Other);
  if (Sys.faccessat(fd, "", W_OK, AT_EACCESS | AT_EMPTY_PATH) == 0) return 0;
  return DosErrorFromHost(errno, HostOp::Other);
}

// After the open, on the handle: it is a file (what stands under the name
// may have changed since it was looked at), and, for a process that may
// write any file, the read-only attribute and the other hard links. Reading
// a directory fails at its first read (EISDIR, 5); writing one fails at the
// open.
//
// A name the run opened before as a plain file is not asked again by a
// process that the kernel holds to the permission bits, so that the planet
// loop's opens cost one call each: what a member may put in its place is a
// FIFO, which opens without a wait and whose reads and writes fail at once,
// or a link, which the open refuses (O_NOFOLLOW) and the walk then checks;
// never a device.
//
// A probe opens for reading alone and asks on the handle what the kernel
// would refuse an open for writing (permission bits, a read-only mount, an
// immutable file), without the open: on overlayfs an open for writing
// copies the file up.
HostResult Opened(int fd, Access access, bool openedBefore, Handle& handle) {
  bool forWriting = access != Access::Read;
  if (openedBefore && !MayWriteAnything() && access != Access::Probe) {
    handle = fd;
    return 0;
  }
  struct stat st;
  HostResult code = 0;
  if (Sys.fstat(fd, &st) != 0) code = DosErrorFromHost(errno, HostOp::Other);
  else if (!S_ISDIR(st.st_mode)) code = RefuseNoFile(st);
  if (code == 0 && forWriting && MayWriteAnything()) code = WriteRefusal(st);
  if (code == 0 && access == Access::Probe) code = ProbeWrite(fd, st);
  StateOf(fd).NotInPlace = code == 0 && forWriting && RefuseOtherHardLinks(st) != 0;
  if (code != 0) {
    Sys.close(fd);
    return code;
  }
  handle = fd;
  return 0;
}

// Refused writes in place say why when they are tried; a file whose other
// links are gone since its open may be written.
HostResult RefuseInPlace(int fd) {
  if (!StateOf(fd).NotInPlace) return 0;
  struct stat st;
  if (Sys.fstat(fd, &st) != 0) return DosErrorFromHost(errno, HostOp::Other);
  return RefuseOtherHardLinks(st);
}

// A handle opened by a plain name keeps it.
HostResult Named(HostResult code, const DosPath& name, const Handle& handle) {
  if (code == 0 && !name.HasDir()) StateOf(handle).Dos = name.Full;
  return code;
}

constexpr int NoSurprises = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

HostResult Open(std::string_view dosName, Access access, int flags, Handle& handle) {
  DosPath name = SplitName(dosName);
  if (name.Base().empty()) return Failure(DosError::FileNotFound, "no such file");
  // A plain file opened before goes straight to its entry, as long as that
  // opens as a file; a link there, or nothing, is walked afresh.
  if (NameRecord* known = RecordOf(name.Full); known != nullptr && known->OpenedAsFile) {
    int fd = Sys.openat(AT_FDCWD, known->Host.c_str(), flags | NoSurprises, 0);
    if (fd >= 0) return Named(Opened(fd, access, true, handle), name, handle);
    // What the open's own error cannot tell (something else now stands
    // there) the walk tells with its kind.
    if (errno != ENOENT && errno != ELOOP && errno != ENXIO && errno != EISDIR)
      return About(DosErrorFromHost(errno, HostOp::Other), known->Host, name);
    known->OpenedAsFile = false;
  }
  Resolved file;
  if (HostResult code = Resolve(name, file); code != 0) return About(code, file.File, name);
  if (!file.Exists) return MissingFileCode(true, !file.DirectoryMissing);
  // The kind before the open, so that none can wait.
  if (!S_ISDIR(file.Status.st_mode)) {
    if (HostResult code = RefuseNoFile(file.Status); code != 0) return About(code, file.File, name);
  }
  int fd = Sys.openat(file.Dir.Get(), file.Name.c_str(), flags | NoSurprises, 0);
  if (fd < 0) return About(DosErrorFromHost(errno, HostOp::Other), file.File, name);
  if (HostResult code = Opened(fd, access, false, handle); code != 0) return About(code, file.File, name);
  if (!name.HasDir()) {
    NameRecord& record = RecordFor(name.Full);
    record.Host = file.Link ? file.Entry : file.Name;
    record.OpenedAsFile = !file.Link;
  }
  return Named(0, name, handle);
}

// An existing file to be made empty: opened without emptying it, checked on
// its handle, and only then truncated, so that nothing put in its place
// since the look is emptied unchecked.
HostResult Empty(const Resolved& file, Handle& handle) {
  // What the look already refuses is not opened: never what could wait.
  if (HostResult code = WriteRefusal(file.Status); code != 0) return code;
  if (HostResult code = RefuseNoFile(file.Status); code != 0) return code;
  int fd = Sys.openat(file.Dir.Get(), file.Name.c_str(), O_RDWR | NoSurprises, 0);
  if (fd < 0) return DosErrorFromHost(errno, HostOp::Other);
  struct stat st;
  HostResult code = Sys.fstat(fd, &st) != 0 ? DosErrorFromHost(errno, HostOp::Other) : RefuseNoFile(st);
  if (code == 0) code = WriteRefusal(st);
  if (code == 0) code = RefuseOtherHardLinks(st);
  if (code == 0 && S_ISREG(st.st_mode) && Sys.ftruncate(fd, 0) != 0) code = DosErrorFromHost(errno, HostOp::Write);
  if (code != 0) {
    Sys.close(fd);
    return code;
  }
  StateOf(fd).NotInPlace = false;
  handle = fd;
  return 0;
}

}  // namespace

HostResult OpenFile(std::string_view dosName, Access access, Handle& handle) {
  return Open(dosName, access, access == Access::Write ? O_RDWR : O_RDONLY, handle);
}

HostResult OpenToAppend(std::string_view dosName, Handle& handle) {
  // Each write lands at the end of the file as it is then, whatever the
  // offset asked: another writer's line is never written over.
  return Open(dosName, Access::Write, O_RDWR | O_APPEND, handle);
}

HostResult CreateFile(std::string_view dosName, Handle& handle) {
  Forget(dosName);
  DosPath name = SplitName(dosName);
  if (name.Base().empty()) return Failure(DosError::FileNotFound, "no such file");
  // Twice at most: a file made by another writer since the look is emptied
  // as one found there.
  for (int tries = 0; tries < 2; ++tries) {
    Resolved file;
    if (HostResult code = Resolve(name, file); code != 0) return About(code, file.File, name);
    if (file.Exists) return About(Empty(file, handle), file.File, name);
    // A new file, where the name or its link leads: writable by whoever may
    // write the game's files, whatever the umask.
    mode_t mode = 0;
    struct stat like;
    if (HostResult code = NewFileMode(mode, &like); code != 0) return code;
    // The file itself is to be made: missing, its directory is (a link's
    // target on a disk that is not mounted).
    if (file.DirectoryMissing) return About(DosErrorFromHost(ENOENT, HostOp::Other, true), file.File, name);
    int fd = Sys.openat(file.Dir.Get(), file.Name.c_str(), O_RDWR | O_CREAT | O_EXCL | NoSurprises, mode);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return About(DosErrorFromHost(errno, HostOp::Other, errno == ENOENT), file.File, name);
    if (HostResult code = GiveMode(fd, mode, like.st_mode != 0 ? &like : nullptr); code != 0) {
      // What another program may have put under the name since is not this
      // run's to remove.
      struct stat made;
      RemoveOwn(file.Dir.Get(), file.Name, Sys.fstat(fd, &made) == 0 ? &made : nullptr);
      Sys.close(fd);
      return code;
    }
    StateOf(fd).NotInPlace = false;
    handle = fd;
    return 0;
  }
  return Failure(DosError::AccessDenied, "another program makes and removes the file as it is made");
}

HostResult ReadAt(Handle handle, int64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  auto* p = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = Retried([&] {
      return Sys.pread(handle, p + got, count - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
    });
    if (n < 0) return DosErrorFromHost(errno, HostOp::Read);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return 0;
}

HostResult WriteAt(Handle handle, int64_t offset, const void* buffer, std::size_t count, std::size_t& put) {
  put = 0;
  // Asked with no bytes, it says whether a write would be refused.
  if (HostResult code = RefuseInPlace(handle); code != 0) return code;
  const auto* p = static_cast<const char*>(buffer);
  while (put < count) {
    ssize_t n = Retried([&] {
      return Sys.pwrite(handle, p + put, count - put, static_cast<off_t>(offset + static_cast<int64_t>(put)));
    });
    if (n < 0) return DosErrorFromHost(errno, HostOp::Write);
    if (n == 0) break;
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

HostResult SizeOf(Handle handle, int64_t& size) {
  struct stat st;
  if (Sys.fstat(handle, &st) != 0) return DosErrorFromHost(errno, HostOp::Other);
  size = st.st_size;
  return 0;
}

HostResult Truncate(Handle handle, int64_t size) {
  if (HostResult code = RefuseInPlace(handle); code != 0) return code;
  if (Retried([&] { return Sys.ftruncate(handle, static_cast<off_t>(size)); }) != 0)
    return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

int OpenHandleOf(std::string_view dosName) {
  std::string_view key = dosName.substr(0, MaxFileName);
  for (std::size_t fd = 0; fd < States.size(); ++fd)
    if (!States[fd].Dos.empty() && SameIgnoringCase(States[fd].Dos, key)) return static_cast<int>(fd);
  return -1;
}

HostResult CloseFile(Handle handle) {
  StateOf(handle).NotInPlace = false;
  StateOf(handle).Dos.clear();
  // A close that reports an error has lost written data: a failed write.
  if (Sys.close(handle) != 0 && errno != EINTR) return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

}  // namespace Host
