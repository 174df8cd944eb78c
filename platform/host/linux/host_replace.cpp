// Replacing a data file on a Linux host: the new file beside the old one
// (beside a link's target), created exclusively, given the old file's
// owner, group and permission bits, renamed over it in one step.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_links.h"
#include "platform/host/linux/host_names.h"

namespace Host {

namespace {

// The one replacement in progress: its new file, open, and where it goes:
// the directory of the old file (of a link's target) held open, so that the
// new file is made, and renamed, in the directory whose path was checked.
struct Pending {
  int Fd = -1;
  DirHandle Dir;
  std::string NewName;  // in Dir
  std::string NewPath;  // as text, for messages; empty when no new file stands
  std::string Name;     // the old file's name in Dir
  std::string Target;   // the old file's host path, a link's target
  std::string OldName;  // the old file's DOS name
};
Pending Replacement;

HostResult Failed(HostOp op) { return DosErrorFromHost(errno, op); }

// The file that the old name stands for: its directory and name, or, for a
// link, the file at the end of the link's chain, which may be missing (a
// link to a file not yet made): the new file goes there and the link stays.
HostResult TargetOf(std::string_view oldName, Resolved& target, bool& link) {
  GameFile file;
  if (HostResult code = FindGameFile(SplitName(oldName), file); code != 0) return code;
  target = std::move(file.Target);
  link = file.Link;
  return 0;
}

// The host path of a file made beside another, for messages.
std::string Beside(const std::string& file, std::string_view name) {
  if (file.find('/') == std::string::npos) return std::string(name);
  return DirectoryOf(file) + "/" + std::string(name);
}

// Where a new file beside a link's target cannot be made (its disk not
// mounted), the line names where it was to go.
HostResult NotMadeBeside(int err, bool link, const std::string& newPath) {
  if (link) NoteHostFile(newPath);
  return DosErrorFromHost(err, HostOp::Other, err == ENOENT);
}

// The rename must reach the disk before the program goes on.
HostResult SyncDirectory(const DirHandle& at) {
  int dir = Sys.openat(at.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir < 0) return Failed(HostOp::Other);
  HostResult code = 0;
  if (Sys.fsync(dir) != 0 && errno != EINVAL) code = Failed(HostOp::Write);
  if (Sys.close(dir) != 0 && code == 0) code = Failed(HostOp::Write);
  return code;
}

// The old file's owner, group and permission bits onto the new file. A
// process that may not give the owner (not root) gives the group, where it
// is one of its own, and the bits; a group it may not give is left too.
HostResult TakeOver(int fd, const struct stat& old) {
  if (Sys.fchown(fd, old.st_uid, old.st_gid) != 0) {
    if (errno != EPERM) return Failed(HostOp::Other);
    if (Sys.fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM) return Failed(HostOp::Other);
  }
  if (Sys.fchmod(fd, old.st_mode & 07777) != 0) return Failed(HostOp::Other);
  return 0;
}

HostResult Finish(int fd) {
  if (Sys.fsync(fd) != 0) return Failed(HostOp::Write);
  struct stat old;
  int dir = Replacement.Dir.Get();
  bool oldExists = Sys.fstatat(dir, Replacement.Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!oldExists && errno != ENOENT) return Failed(HostOp::Other);
  if (oldExists) {
    // A read-only old file is not replaced, as DOS would not delete it; nor
    // is what is no file.
    if (HostResult code = WriteRefusal(old); code != 0) return code;
    if (HostResult code = RefuseNoFile(old); code != 0) return code;
    if (HostResult code = TakeOver(fd, old); code != 0) return code;
  } else {
    mode_t mode = 0;
    if (HostResult code = NewFileMode(mode); code != 0) return code;
    NoteHostFile(Replacement.Target);
    if (Sys.fchmod(fd, mode) != 0) return Failed(HostOp::Other);
  }
  Replacement.Fd = -1;
  if (Sys.close(fd) != 0 && errno != EINTR) return Failed(HostOp::Write);
  if (Sys.renameat(dir, Replacement.NewName.c_str(), dir, Replacement.Name.c_str()) != 0) return Failed(HostOp::Other);
  Replacement.NewPath.clear();
  return SyncDirectory(Replacement.Dir);
}

}  // namespace

HostResult CheckReplacement(std::string_view newName, std::string_view oldName) {
  Resolved target;
  bool link = false;
  if (HostResult code = TargetOf(oldName, target, link); code != 0) return code;
  NoteHostFile({});
  if (target.Exists && !S_ISDIR(target.Status.st_mode)) {
    if (HostResult code = RefuseNoFile(target.Status); code != 0) return code;
  }
  // The new file is made beside the target, with the run's effective ids.
  errno = ENOENT;
  if (!target.DirectoryMissing && Sys.faccessat(target.Dir.Get(), ".", W_OK | X_OK, AT_EACCESS) == 0) return 0;
  return NotMadeBeside(errno, link, Beside(target.File, newName));
}

HostResult CreateReplacement(std::string_view newName, std::string_view oldName, Handle& handle) {
  AbandonReplacement();
  // The program creates one name and renames it to the other.
  Forget(newName);
  Forget(oldName);
  Replacement.OldName.assign(oldName);
  NoteHostFile({});
  bool link = false;
  Resolved target;
  if (HostResult code = TargetOf(oldName, target, link); code != 0) return code;
  NoteHostFile({});
  if (target.Exists && !S_ISDIR(target.Status.st_mode)) {
    if (HostResult code = RefuseNoFile(target.Status); code != 0) return code;
  }
  bool missing = target.DirectoryMissing;
  Replacement.Dir = std::move(target.Dir);
  Replacement.Name = std::move(target.Name);
  Replacement.Target = std::move(target.File);
  Replacement.NewName.assign(newName);
  Replacement.NewPath = Beside(Replacement.Target, newName);
  // A new file left by a killed run goes first; a link of that name goes,
  // never what it leads to.
  int dir = Replacement.Dir.Get();
  const char* made = Replacement.NewName.c_str();
  int fd = -1;
  errno = ENOENT;
  if (!missing && (Sys.unlinkat(dir, made, 0) == 0 || errno == ENOENT))
    fd = Sys.openat(dir, made, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Only the directory can be missing for a file that is being made: a
    // link's target on a disk that is not mounted.
    HostResult code = NotMadeBeside(errno, link, Replacement.NewPath);
    Replacement.NewPath.clear();
    return code;
  }
  Replacement.Fd = fd;
  handle = fd;
  return 0;
}

HostResult FinishReplacement(Handle handle) {
  NoteHostFile(Replacement.Target);
  Forget(Replacement.OldName);
  HostResult code = Finish(handle);
  if (code != 0) AbandonReplacement();
  return code;
}

void AbandonReplacement() {
  if (Replacement.Fd >= 0) Sys.close(Replacement.Fd);
  Replacement.Fd = -1;
  if (!Replacement.NewPath.empty()) Sys.unlinkat(Replacement.Dir.Get(), Replacement.NewName.c_str(), 0);
  Replacement.NewPath.clear();
}

}  // namespace Host
