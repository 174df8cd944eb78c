// Files on a Linux host: DOS names looked up case-insensitively, the DOS
// read-only attribute kept as the owner's write bit.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_links.h"
#include "platform/host/linux/host_names.h"

namespace Host {

namespace {

bool DirectoryPresent(const HostName& name) {
  struct stat st;
  return Sys.stat(name.Dir().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

HostResult MissingError(const HostName& name) {
  return MissingFileCode(name.HasDir(), name.HasDir() && DirectoryPresent(name));
}

HostResult Fail(HostOp op, const HostName& name) {
  int err = errno;
  return DosErrorFromHost(err, op, err == ENOENT && MissingError(name) == DosError::PathNotFound);
}

// Whether the process may write every file (root, or the capability
// CAP_DAC_OVERRIDE), asked once: a process that may not is refused by the
// kernel itself when it opens a file it may not write (EACCES, 5), which is
// the read-only attribute's check at no further call; one that may checks
// the owner write bit itself. A process that cannot tell checks too.
bool MayWriteAnything() {
  static int known = -1;
  if (known < 0) {
    constexpr int DacOverride = 1;  // CAP_DAC_OVERRIDE, in the first word
    struct {
      uint32_t Version, Pid;
    } header{0x20080522, 0};  // _LINUX_CAPABILITY_VERSION_3
    struct {
      uint32_t Effective, Permitted, Inheritable;
    } data[2] = {};
    known = Sys.capget(&header, data) != 0 || (data[0].Effective & (1u << DacOverride)) != 0;
  }
  return known != 0;
}

// The host file is named in what failed when it is spelled otherwise than
// the program names it.
void NoteOpened(const HostPath& path, std::string_view dosName) {
  NoteHostFile(path.View() == dosName ? std::string_view() : path.View());
}

// Handles of files that may be read but not written in place: files with
// other hard links, in a root run the kernel does not guard (a conversion
// opens the old file for writing, reads it and replaces it by a rename).
int NotInPlace[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

bool WrittenInPlaceRefused(int fd) {
  for (int held : NotInPlace)
    if (held == fd) return true;
  return false;
}

void Unmark(int fd) {
  for (int& held : NotInPlace)
    if (held == fd) held = -1;
}

HostResult Mark(int fd) {
  for (int& held : NotInPlace)
    if (held < 0) {
      held = fd;
      return 0;
    }
  return Failure(DosError::TooManyOpenFiles, "too many files with other hard links open at once");
}

// After the open: the handle is a file (what stands under the name may have
// changed since it was looked at), and the read-only attribute for a process
// that the kernel does not hold to the permission bits. Reading a directory
// fails at its first read (EISDIR, 5); writing one fails at the open.
//
// A name the run opened before as a file is not asked again by a process
// that the kernel holds to the permission bits, so that the planet loop's
// opens cost one call each: what a member may put in its place is a FIFO,
// which opens without a wait and whose reads and writes fail at once, or a
// link, which is walked and checked before it is opened; never a device.
HostResult Opened(int fd, bool forWriting, bool openedBefore, const HostPath& path, std::string_view dosName,
                  Handle& handle) {
  if (openedBefore && !MayWriteAnything()) {
    handle = fd;
    return 0;
  }
  struct stat st;
  HostResult code = 0;
  if (Sys.fstat(fd, &st) != 0) code = DosErrorFromHost(errno, HostOp::Other);
  else if (!S_ISDIR(st.st_mode)) code = RefuseNoFile(st);
  if (code == 0 && forWriting && MayWriteAnything()) code = WriteRefusal(st);
  if (code == 0 && forWriting && RefuseOtherHardLinks(st) != 0) code = Mark(fd);
  if (code != 0) {
    NoteOpened(path, dosName);
    Sys.close(fd);
    return code;
  }
  handle = fd;
  return 0;
}

// Refused writes in place say why when they are tried; a file whose other
// links are gone since its open may be written.
HostResult RefuseInPlace(int fd) {
  if (!WrittenInPlaceRefused(fd)) return 0;
  struct stat st;
  if (Sys.fstat(fd, &st) != 0) return DosErrorFromHost(errno, HostOp::Other);
  return RefuseOtherHardLinks(st);
}

HostResult Open(std::string_view dosName, int flags, Handle& handle) {
  bool forWriting = (flags & O_ACCMODE) != O_RDONLY;
  // A name found before goes straight to its file, as long as that opens.
  int fd = -1;
  bool asFile = false;
  if (const HostPath* known = RememberedPath(dosName, &asFile)) {
    if (HostResult code = OpenEntry(known->c_str(), flags, asFile, fd); code != 0) {
      NoteOpened(*known, dosName);
      return code;
    }
    if (fd >= 0) {
      HostResult code = Opened(fd, forWriting, asFile, *known, dosName, handle);
      if (code == 0) RememberOpenedAsFile(dosName);
      return code;
    }
    if (errno != ENOENT) {
      int err = errno;
      NoteOpened(*known, dosName);
      return DosErrorFromHost(err, HostOp::Other);
    }
    Forget(dosName);
  }
  HostName name = SplitName(dosName);
  if (name.Base().empty()) return MissingError(name);
  // The exact spelling costs no directory listing, unless the game's files
  // are spelled otherwise.
  HostPath path = name.Full;
  errno = ENOENT;
  HostResult refused = 0;
  if (!SpellingsDiffer()) refused = OpenEntry(path.c_str(), flags, false, fd);
  if (refused == 0 && fd < 0 && errno == ENOENT) {
    HostPath spelling;
    if (HostResult code = FindSpelling(name, spelling); code != 0) return code;
    if (spelling.empty()) return MissingError(name);
    path = name.WithBase(spelling.View());
    refused = OpenEntry(path.c_str(), flags, false, fd);
  }
  if (refused != 0) {
    NoteOpened(path, name.Full.View());
    return refused;
  }
  if (fd < 0) {
    HostResult code = Fail(HostOp::Other, name);
    NoteOpened(path, name.Full.View());
    return code;
  }
  Remember(dosName, path);
  HostResult code = Opened(fd, forWriting, false, path, name.Full.View(), handle);
  if (code == 0) RememberOpenedAsFile(dosName);
  return code;
}

}  // namespace

HostResult OpenFile(std::string_view dosName, bool forWriting, Handle& handle) {
  return Open(dosName, (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC, handle);
}

HostResult OpenToAppend(std::string_view dosName, Handle& handle) {
  // Each write lands at the end of the file as it is then, whatever the
  // offset asked: another writer's line is never written over.
  return Open(dosName, O_RDWR | O_APPEND | O_CLOEXEC, handle);
}

HostResult CreateFile(std::string_view dosName, Handle& handle) {
  Forget(dosName);
  HostName name = SplitName(dosName);
  if (name.Base().empty()) return MissingError(name);
  GameFile file;
  if (HostResult code = FindGameFile(name, file); code != 0) return code;
  const Resolved& target = file.Target;
  if (target.Exists) {
    // Never empty a read-only file, a directory, or a file of other links
    // before refusing it; nor open what is no file.
    if (HostResult code = WriteRefusal(target.Status); code != 0) return code;
    if (HostResult code = RefuseNoFile(target.Status); code != 0) return code;
    if (HostResult code = RefuseOtherHardLinks(target.Status); code != 0) return code;
    int fd = Sys.openat(target.Dir.Get(), target.Name.c_str(),
                        O_RDWR | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0) return Fail(HostOp::Other, name);
    // What was emptied is the file that was checked, or the kind is said.
    struct stat st;
    HostResult code = Sys.fstat(fd, &st) != 0 ? DosErrorFromHost(errno, HostOp::Other) : RefuseNoFile(st);
    if (code != 0) {
      Sys.close(fd);
      return code;
    }
    handle = fd;
    return 0;
  }
  // A new file, where the name or its link leads: writable by whoever may
  // write the game's files, whatever the umask.
  mode_t mode = 0;
  if (HostResult code = NewFileMode(mode); code != 0) return code;
  errno = ENOENT;
  int fd = target.DirectoryMissing ? -1
                                   : Sys.openat(target.Dir.Get(), target.Name.c_str(),
                                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    // The file itself is to be made: missing, its directory is (a link's
    // target on a disk that is not mounted).
    int err = errno;
    if (file.Link) NoteHostFile(target.File);
    return DosErrorFromHost(err, HostOp::Other, err == ENOENT);
  }
  if (Sys.fchmod(fd, mode) != 0) {
    HostResult code = DosErrorFromHost(errno, HostOp::Other);
    Sys.close(fd);
    Sys.unlinkat(target.Dir.Get(), target.Name.c_str(), 0);
    return code;
  }
  handle = fd;
  return 0;
}

HostResult ReadAt(Handle handle, int64_t offset, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  auto* p = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = Sys.pread(handle, p + got, count - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromHost(errno, HostOp::Read);
    }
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
    ssize_t n = Sys.pwrite(handle, p + put, count - put, static_cast<off_t>(offset + static_cast<int64_t>(put)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromHost(errno, HostOp::Write);
    }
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
  if (Sys.ftruncate(handle, static_cast<off_t>(size)) != 0) return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

HostResult CloseFile(Handle handle) {
  Unmark(handle);
  // A close that reports an error has lost written data: a failed write.
  if (Sys.close(handle) != 0 && errno != EINTR) return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

HostResult DeleteFile(std::string_view dosName) {
  Forget(dosName);
  HostName name = SplitName(dosName);
  HostPath path;
  struct stat st;
  if (HostResult code = ExistingPath(name, path, &st); code != 0) return code;
  if (path.empty()) return MissingError(name);
  if (HostResult code = WriteRefusal(st); code != 0) return code;
  // An entry in another directory goes from the directory its path leads
  // to by the link rule.
  Resolved entry;
  if (name.HasDir()) {
    if (HostResult code = Resolve(path.View(), false, entry); code != 0) return code;
  } else {
    entry.Name.assign(path.View());
  }
  if (Sys.unlinkat(entry.Dir.Get(), entry.Name.c_str(), 0) != 0) return Fail(HostOp::Other, name);
  return 0;
}

}  // namespace Host
