// Replacing a data file on a Linux host: the new file beside the old one
// (beside a link's target), created exclusively, given the old file's
// owner, group and permission bits, renamed over it in one step.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_links.h"
#include "platform/host/linux/host_names.h"
#include "platform/host/linux/host_retry.h"

namespace Host {

namespace {

// A replacement in progress: its new file, open, and where it goes: the
// directory of the old file (of a link's target) held open, so that the new
// file is made, and renamed, in the directory whose path was checked. Kept
// with the new file's handle; the program makes one at a time.
struct Pending {
  int Fd = -1;
  DirHandle Dir;
  std::string NewName;  // in Dir
  std::string NewPath;  // as text, for messages; empty when no new file stands
  std::string Name;     // the old file's name in Dir
  std::string Target;   // the old file's host path, a link's target
  std::string OldName;  // the old file's DOS name
};
std::vector<Pending> Replacements;

Pending* PendingOf(int fd) {
  for (Pending& p : Replacements)
    if (p.Fd == fd) return &p;
  return nullptr;
}

HostResult Failed(HostOp op) { return DosErrorFromHost(errno, op); }

// The host path of a file made beside another, for messages.
std::string Beside(const std::string& file, std::string_view name) {
  if (file.find('/') == std::string::npos) return std::string(name);
  return DirectoryOf(file) + "/" + std::string(name);
}

// The file that the old name stands for: its directory and name, or, for a
// link, the file at the end of the link's chain, which may be missing (a
// link to a file not yet made): the new file goes there and the link stays.
// What is no file is refused. A failure names where the new file was to go,
// when that is not beside the name itself.
HostResult TargetOf(std::string_view newName, std::string_view oldName, Resolved& target) {
  DosPath name = SplitName(oldName);
  HostResult code = Resolve(name, target);
  if (code == 0 && target.Exists && !S_ISDIR(target.Status.st_mode)) code = RefuseNoFile(target.Status);
  if (code != 0 && !target.File.empty() && target.File != name.Full) code.About(Beside(target.File, newName));
  return code;
}

// Where a new file beside a link's target cannot be made (its disk not
// mounted), the line names where it was to go.
HostResult NotMadeBeside(int err, const Resolved& target, const std::string& newPath) {
  HostResult code = DosErrorFromHost(err, HostOp::Other, err == ENOENT);
  if (target.Link || target.File.find('/') != std::string::npos) code.About(newPath);
  return code;
}

// A new file that a killed run left goes before the new one is made, and a
// link of that name goes, never what it leads to. A read-only one that
// stands where the old file is there is refused, as DOS's create over it
// is: the name is DOS's own then. The new file of a file that is made
// whole, where none stood (the alliance file), is a name of the program's
// own, and goes whatever its mode.
HostResult RemoveStale(int dir, const std::string& newName, bool oldThere) {
  struct stat st;
  if (Sys.fstatat(dir, newName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? HostResult() : Failed(HostOp::Other);
  if (oldThere && S_ISREG(st.st_mode) && IsReadOnly(st))
    return Failure(DosError::AccessDenied, "a " + newName + " is there and is read-only");
  if (Sys.unlinkat(dir, newName.c_str(), 0) != 0 && errno != ENOENT) return Failed(HostOp::Other);
  return 0;
}

// The rename must reach the disk before the program goes on.
HostResult SyncDirectory(const DirHandle& at) {
  int dir = Sys.openat(at.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir < 0) return Failed(HostOp::Other);
  HostResult code = 0;
  if (Retried([&] { return Sys.fsync(dir); }) != 0 && errno != EINVAL) code = Failed(HostOp::Write);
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

// Owner and mode first, so that the flush covers them; then the flush, the
// close and the rename.
HostResult Finish(Pending& p) {
  struct stat old;
  int dir = p.Dir.Get();
  bool oldExists = Sys.fstatat(dir, p.Name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!oldExists && errno != ENOENT) return Failed(HostOp::Other);
  if (oldExists) {
    // A read-only old file is not replaced, as DOS would not delete it; nor
    // is what is no file.
    if (HostResult code = WriteRefusal(old); code != 0) return code;
    if (HostResult code = RefuseNoFile(old); code != 0) return code;
    if (HostResult code = TakeOver(p.Fd, old); code != 0) return code;
  } else {
    mode_t mode = 0;
    if (HostResult code = NewFileMode(mode); code != 0) return code;
    if (Sys.fchmod(p.Fd, mode) != 0) return Failed(HostOp::Other);
  }
  if (Retried([&] { return Sys.fsync(p.Fd); }) != 0) return Failed(HostOp::Write);
  int fd = p.Fd;
  p.Fd = -1;
  if (Sys.close(fd) != 0 && errno != EINTR) return Failed(HostOp::Write);
  if (Sys.renameat(dir, p.NewName.c_str(), dir, p.Name.c_str()) != 0) return Failed(HostOp::Other);
  p.NewPath.clear();
  return SyncDirectory(p.Dir);
}

void Abandon(Pending& p) {
  if (p.Fd >= 0) Sys.close(p.Fd);
  p.Fd = -1;
  if (!p.NewPath.empty()) Sys.unlinkat(p.Dir.Get(), p.NewName.c_str(), 0);
  p.NewPath.clear();
}

}  // namespace

HostResult CheckReplacement(std::string_view newName, std::string_view oldName) {
  Resolved target;
  if (HostResult code = TargetOf(newName, oldName, target); code != 0) return code;
  std::string newPath = Beside(target.File, newName);
  if (target.DirectoryMissing) return NotMadeBeside(ENOENT, target, newPath);
  struct stat st;
  std::string made(newName);
  if (target.Exists && Sys.fstatat(target.Dir.Get(), made.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(st.st_mode) && IsReadOnly(st)) {
    HostResult code = Failure(DosError::AccessDenied, "a " + made + " is there and is read-only");
    if (newPath != made) code.About(newPath);
    return code;
  }
  // The new file is made beside the target, with the run's effective ids.
  if (Sys.faccessat(target.Dir.Get(), ".", W_OK | X_OK, AT_EACCESS) == 0) return 0;
  return NotMadeBeside(errno, target, newPath);
}

HostResult CreateReplacement(std::string_view newName, std::string_view oldName, Handle& handle) {
  // The program creates one name and renames it to the other.
  Forget(newName);
  Forget(oldName);
  Resolved target;
  if (HostResult code = TargetOf(newName, oldName, target); code != 0) return code;
  Pending p;
  p.OldName.assign(oldName);
  p.Dir = std::move(target.Dir);
  p.Name = std::move(target.Name);
  p.Target = std::move(target.File);
  p.NewName.assign(newName);
  std::string newPath = Beside(p.Target, newName);
  if (target.DirectoryMissing) return NotMadeBeside(ENOENT, target, newPath);
  int dir = p.Dir.Get();
  if (HostResult code = RemoveStale(dir, p.NewName, target.Exists); code != 0) {
    if (newPath != p.NewName) code.About(newPath);
    return code;
  }
  // Read and write for its owner alone from its first instant, whatever
  // the umask: a run's own leftover is never read-only, and a half-written
  // file is no one else's to read; its bits are the old file's once it is
  // complete.
  // Room for it on the list first: a heap that runs out once the file is
  // made would leave it unlisted, and so not removed at the end.
  Replacements.reserve(Replacements.size() + 1);
  mode_t mask = Sys.umask(S_IRWXG | S_IRWXO);
  int fd = Sys.openat(dir, p.NewName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  int err = errno;
  Sys.umask(mask);
  if (fd < 0) return NotMadeBeside(err, target, newPath);
  p.Fd = fd;
  p.NewPath = std::move(newPath);
  std::erase_if(Replacements, [](const Pending& q) { return q.Fd < 0 && q.NewPath.empty(); });
  Replacements.push_back(std::move(p));
  handle = fd;
  return 0;
}

HostResult FinishReplacement(Handle handle) {
  Pending* p = PendingOf(handle);
  if (p == nullptr) return Failure(DosError::FileNotOpen, "no replacement is in progress for the file");
  Forget(p->OldName);
  HostResult code = Finish(*p);
  if (code != 0) {
    code.About(p->Target);
    Abandon(*p);
  }
  std::erase_if(Replacements, [&](const Pending& q) { return &q == p; });
  return code;
}

void AbandonReplacement() {
  for (Pending& p : Replacements) Abandon(p);
  Replacements.clear();
}

}  // namespace Host
