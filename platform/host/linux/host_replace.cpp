// Replacing a data file on a Linux host: the new file beside the old one
// (beside a link's target), created exclusively, given the old file's
// owner, group and permission bits, renamed over it in one step. The
// replacement finishes on what it made and what it checked: the new file's
// name must still hold the file this run wrote, and the old file's name the
// file whose owner, mode and refusals were taken, else nothing is renamed.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_dir_reader.h"
#include "platform/host/linux/host_files.h"
#include "platform/host/linux/host_links.h"
#include "platform/host/linux/host_lock.h"
#include "platform/host/linux/host_modes.h"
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
  std::string NewPath;  // as text, for messages; empty when no new file of this run's stands
  struct stat Made {};  // the new file this run made
  std::string Name;     // the old file's name in Dir, as Dir holds it
  std::string Target;   // the old file's host path, a link's target
  std::string OldName;  // the old file's DOS name
  bool OldThere = false;
  struct stat Old {};  // the old file as it was checked: through the handle it was read by, where one is open
};
std::vector<Pending> Replacements;

// A new file changed within this time is taken for another run's that is
// being written, where runs do not take turns.
constexpr int64_t BusySeconds = 60;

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

// Whether the entry was written within BusySeconds of now: a run writes its
// new file at once, record after record.
bool ChangedLately(const struct stat& st) {
  timespec now{};
  if (Sys.clock_gettime(CLOCK_REALTIME, &now) != 0) return true;
  return now.tv_sec - st.st_mtim.tv_sec < BusySeconds;
}

// What stands under the new file's name, in any spelling (DOS names have no
// case), and what the replacement does with it: a new file that a killed run
// left goes before the new one is made, and a link or a FIFO of that name
// goes, never what it leads to. A folder is no one's stale file, and is
// refused; so is a read-only file that stands where the old file is there,
// as DOS's create over it is: the name is DOS's own then. The new file of a
// file that is made whole, where none stood (the alliance file), is a name of
// the program's own, and goes whatever its mode. Where runs cannot take turns
// (no lock here), a new file written within the last minute is another
// run's that is being written, and is left to it: this run ends. The look
// asks the same (remove false), and so foresees what the run will meet.
HostResult MeetStale(int dir, std::string_view newName, bool oldThere, bool remove) {
  DirReader reader;
  if (HostResult code = OpenDirectory(reader, dir); code != 0) return code;
  std::vector<std::string> found;
  std::string_view entry;
  HostResult code = 0;
  while (NextEntry(reader, entry, code))
    if (SameIgnoringCase(entry, newName)) found.emplace_back(entry);
  CloseDirectory(reader);
  if (code != 0) return code;
  // In byte order, so that a line names the same one whatever the disk's
  // order.
  std::sort(found.begin(), found.end());
  for (const std::string& name : found) {
    struct stat st;
    if (Sys.fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return Failed(HostOp::Other);
    }
    if (S_ISDIR(st.st_mode)) return Failure(DosError::AccessDenied, "a " + name + " is there and is a directory");
    if (oldThere && S_ISREG(st.st_mode) && IsReadOnly(st))
      return Failure(DosError::AccessDenied, "a " + name + " is there and is read-only");
    if (!HoldsDirectoryLock() && S_ISREG(st.st_mode) && ChangedLately(st))
      return Failure(DosError::AccessDenied, "a " + name +
                                                 " changed in the last minute is there, perhaps another run's, and"
                                                 " runs cannot take turns here");
    if (remove && Sys.unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) return Failed(HostOp::Other);
  }
  return 0;
}

// What a replacement must meet before its new file is made, asked alike by
// the look and the run: the old name resolved (a link followed by its
// rules), the directory it leads to, and what stands under the new name
// there, removed where the run goes on (remove) and only looked at where the
// look asks.
HostResult Prepare(std::string_view newName, std::string_view oldName, bool remove, Resolved& target,
                   std::string& newPath) {
  if (HostResult code = TargetOf(newName, oldName, target); code != 0) return code;
  newPath = Beside(target.File, newName);
  if (target.DirectoryMissing) return NotMadeBeside(ENOENT, target, newPath);
  if (HostResult code = MeetStale(target.Dir.Get(), newName, target.Exists, remove); code != 0) {
    if (newPath != newName) code.About(newPath);
    return code;
  }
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

// The names still hold what the replacement made and what it checked.
HostResult StillAsChecked(const Pending& p) {
  struct stat st;
  int dir = p.Dir.Get();
  bool made = Sys.fstatat(dir, p.NewName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!made && errno != ENOENT) return Failed(HostOp::Other);
  if (!made || !SameFile(st, p.Made))
    return Failure(DosError::AccessDenied, p.NewName + " is no longer the file this run wrote");
  bool there = Sys.fstatat(dir, p.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!there && errno != ENOENT) return Failed(HostOp::Other);
  if (there != p.OldThere || (there && !SameFile(st, p.Old)))
    return Failure(DosError::AccessDenied, p.OldName + " is no longer what it was when its replacement began");
  return 0;
}

// Owner and mode first, so that the flush covers them; then the flush, the
// close and the rename. The old file's permission bits alone pass, never
// setuid or setgid.
HostResult Finish(Pending& p) {
  if (p.OldThere) {
    // A read-only old file is not replaced, as DOS would not delete it; nor
    // is what is no file.
    if (HostResult code = WriteRefusal(p.Old); code != 0) return code;
    if (HostResult code = RefuseNoFile(p.Old); code != 0) return code;
    if (HostResult code = GiveOwner(p.Fd, p.Old); code != 0) return code;
    if (HostResult code = GiveMode(p.Fd, p.Old.st_mode & 0777, &p.Old); code != 0) return code;
  } else {
    mode_t mode = 0;
    struct stat like;
    if (HostResult code = NewFileMode(mode, &like); code != 0) return code;
    if (HostResult code = GiveMode(p.Fd, mode, like.st_mode != 0 ? &like : nullptr); code != 0) return code;
  }
  if (Retried([&] { return Sys.fsync(p.Fd); }) != 0) return Failed(HostOp::Write);
  int fd = p.Fd;
  p.Fd = -1;
  if (Sys.close(fd) != 0 && errno != EINTR) return Failed(HostOp::Write);
  if (HostResult code = StillAsChecked(p); code != 0) return code;
  if (Sys.renameat(p.Dir.Get(), p.NewName.c_str(), p.Dir.Get(), p.Name.c_str()) != 0) return Failed(HostOp::Other);
  p.NewPath.clear();
  return SyncDirectory(p.Dir);
}

// This run's new file goes, and not what another program put under its
// name since.
void Abandon(Pending& p) {
  if (p.Fd >= 0) Sys.close(p.Fd);
  p.Fd = -1;
  if (!p.NewPath.empty()) RemoveOwn(p.Dir.Get(), p.NewName, &p.Made);
  p.NewPath.clear();
}

}  // namespace

HostResult CheckReplacement(std::string_view newName, std::string_view oldName) {
  Resolved target;
  std::string newPath;
  if (HostResult code = Prepare(newName, oldName, false, target, newPath); code != 0) return code;
  // The new file is made beside the target, with the run's effective ids.
  if (Sys.faccessat(target.Dir.Get(), ".", W_OK | X_OK, AT_EACCESS) == 0) return 0;
  return NotMadeBeside(errno, target, newPath);
}

HostResult CreateReplacement(std::string_view newName, std::string_view oldName, Handle& handle) {
  // The old file as the run read it: through the handle it holds open on
  // it, where it does, not a second look at its name.
  int reading = OpenHandleOf(oldName);
  // The program creates one name and renames it to the other.
  Forget(newName);
  Forget(oldName);
  Resolved target;
  std::string newPath;
  if (HostResult code = Prepare(newName, oldName, true, target, newPath); code != 0) return code;
  Pending p;
  p.OldName.assign(oldName);
  p.OldThere = target.Exists;
  p.Old = target.Status;
  if (reading >= 0) {
    if (Sys.fstat(reading, &p.Old) != 0) return Failed(HostOp::Other);
    p.OldThere = true;
  }
  p.Dir = std::move(target.Dir);
  p.Name = std::move(target.Name);
  p.Target = std::move(target.File);
  p.NewName.assign(newName);
  int dir = p.Dir.Get();
  // Room for it on the list first: a heap that runs out once the file is
  // made would leave it unlisted, and so not removed at the end.
  Replacements.reserve(Replacements.size() + 1);
  // Read and write for its owner alone from its first instant, whatever
  // the umask: a run's own leftover is never read-only, and a half-written
  // file is no one else's to read; its bits are the old file's once it is
  // complete.
  mode_t mask = Sys.umask(S_IRWXG | S_IRWXO);
  int fd = Sys.openat(dir, p.NewName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  int err = errno;
  Sys.umask(mask);
  if (fd < 0) return NotMadeBeside(err, target, newPath);
  if (Sys.fstat(fd, &p.Made) != 0) {
    // Made exclusively a moment ago: the name is this run's own.
    HostResult code = Failed(HostOp::Other);
    Sys.close(fd);
    RemoveOwn(dir, p.NewName, nullptr);
    return code;
  }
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
