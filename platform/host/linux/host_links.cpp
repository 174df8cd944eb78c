#include "platform/host/linux/host_links.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/host_common.h"
#include "platform/host/native.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_owner.h"

namespace Host {

namespace {

// Why a file or a link with other hard links is refused.
constexpr const char* OtherLinksReason = "the kernel does not keep them to files their maker may write";

// As many links in a chain as the kernel follows (MAXSYMLINKS).
constexpr int MaxLinks = 40;

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty() || (dir == "." && name == "..")) return std::string(name);
  if (dir == "/") return "/" + std::string(name);
  return dir + "/" + std::string(name);
}

// One component still to walk: those of the DOS name are found regardless
// of case; those of a link's text are the host's own, spelled exactly.
struct Step {
  std::string Part;
  bool AnyCase = false;
  bool Own = false;    // the DOS name's last component
  bool Known = false;  // spelled as the name's record holds it: tried first
};

// The components of a path onto the stack of those still to walk, the first
// on top; "." and empty ones are no step.
void PushComponents(std::string_view path, bool anyCase, std::vector<Step>& todo, bool known = false) {
  std::size_t end = path.size();
  bool lastOfPath = true;
  while (end > 0) {
    std::size_t slash = path.rfind('/', end - 1);
    std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view part = path.substr(begin, end - begin);
    if (!part.empty() && part != ".") {
      todo.push_back({std::string(part), anyCase, anyCase && lastOfPath, known});
      lastOfPath = false;
    }
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

// A link's text, read through a handle of the link itself, so that the link
// whose owner was checked is the very one whose text is read; a link swapped
// in between cannot slip through.
HostResult LinkText(int fd, const struct stat& st, const std::string& at, bool named, std::string& text) {
  // The name's own link needs no path in the line; a link on its way does.
  std::string link = named ? "the link" : "the link " + at;
  if (!MayFollowLinkOf(st.st_uid)) {
    return Failure(DosError::AccessDenied, link + " belongs to " + UserName(st.st_uid) +
                                               ", not to the run's user, the game directory's owner or root");
  }
  // Anyone who may write the directory could have linked root's link there.
  if (HostResult code = RefuseOtherHardLinks(st); code != 0)
    return Failure(DosError::AccessDenied, link + " has other hard links, and " + OtherLinksReason);
  char buffer[PATH_MAX];
  ssize_t n = Sys.readlinkat(fd, "", buffer, sizeof buffer);
  if (n < 0) return DosErrorFromHost(errno, HostOp::Other);
  if (n == 0 || static_cast<std::size_t>(n) >= sizeof buffer)
    return Failure(DosError::PathNotFound, "the link's text is empty or too long");
  text.assign(buffer, static_cast<std::size_t>(n));
  return 0;
}

// Looks one component up in dir with `look` (a call that gives 0, or -1 and
// errno). A component of the DOS name that is not there as spelled is looked
// for in the directory's listing, and once the game's files were found
// spelled otherwise, the listing comes first. An exact hit is the spelling
// the directory holds only on a disk that keeps case: where the name in
// another case is found too (a disk that folds case, or a directory that
// holds both), the listing says which is held, since some such disks give
// each spelling a cache of its own. A spelling that the name's record holds
// was found so before. `step.Part` becomes the spelling found. Gives 0 with
// err set (0, or the host's error), or a DOS code where the listing itself
// failed.
template <typename Look>
HostResult LookUp(int dir, Step& step, Look look, int& err) {
  auto list = [&](bool& found) -> HostResult {
    std::string spelling;
    HostResult code = SpellingIn(dir, step.Part, spelling);
    found = code == 0 && !spelling.empty();
    if (found) step.Part = std::move(spelling);
    return code;
  };
  bool found = false;
  if (step.AnyCase && SpellingsDiffer() && !step.Known) {
    if (HostResult code = list(found); code != 0) return code;
    err = !found ? ENOENT : look(step.Part.c_str()) == 0 ? 0 : errno;
    return 0;
  }
  err = look(step.Part.c_str()) == 0 ? 0 : errno;
  if (!step.AnyCase || (err != 0 && err != ENOENT)) return 0;
  if (err == 0 && (step.Known || !MayFoldCase(dir, step.Part))) return 0;
  std::string asked = step.Part;
  if (HostResult code = list(found); code != 0) return code;
  if (!found) err = ENOENT;
  else if (err != 0 || step.Part != asked) err = look(step.Part.c_str()) == 0 ? 0 : errno;
  return 0;
}

// A failure at a folder on the way names that folder in its reason; the
// file the walk was about is the whole path.
HostResult FailedOnTheWay(int err, const std::string& at, std::vector<Step>& todo, Resolved& out) {
  std::string whole = at;
  for (; !todo.empty(); todo.pop_back()) whole = Join(whole, todo.back().Part);
  out.File = std::move(whole);
  HostResult code = DosErrorFromHost(err, HostOp::Other);
  code.At(at);
  return code;
}

}  // namespace

DirHandle& DirHandle::operator=(DirHandle&& other) noexcept {
  if (this != &other) {
    Reset(other.Fd);
    other.Fd = AT_FDCWD;
  }
  return *this;
}

void DirHandle::Reset(int fd) {
  if (Fd >= 0) Sys.close(Fd);
  Fd = fd;
}

HostResult Resolve(const DosPath& name, Resolved& out, bool afresh) {
  out = Resolved{};
  std::vector<Step> todo;
  std::string dir;  // the walk's directory as text; empty for the game directory
  auto fromRoot = [&]() -> HostResult {
    int root = Sys.openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (root < 0) return DosErrorFromHost(errno, HostOp::Other);
    out.Dir.Reset(root);
    dir = "/";
    return 0;
  };
  // The one record of a plain name holds its spelling: no listing again.
  const NameRecord* record = name.HasDir() || afresh ? nullptr : RecordOf(name.Full);
  bool known = record != nullptr && !record->Host.empty();
  std::string_view path = known ? record->Host : name.Full;
  if (!path.empty() && path[0] == '/') {
    if (HostResult code = fromRoot(); code != 0) return code;
  }
  PushComponents(path, true, todo, known);
  if (todo.empty()) todo.push_back({".", false, true});
  for (int links = 0;;) {
    Step step = std::move(todo.back());
    todo.pop_back();
    bool last = todo.empty();
    int at = out.Dir.Get();
    struct stat st;
    int fd = -1;
    int err = 0;
    // The last component costs one look at what stands there; a folder on
    // the way is held open for the next.
    HostResult code =
        last ? LookUp(
                   at, step, [&](const char* part) { return Sys.fstatat(at, part, &st, AT_SYMLINK_NOFOLLOW); }, err)
             : LookUp(
                   at, step,
                   [&](const char* part) {
                     fd = Sys.openat(at, part, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
                     return fd < 0 ? -1 : 0;
                   },
                   err);
    if (code != 0) return code;
    std::string path = Join(dir, step.Part);
    if (err == ENOENT) {
      out.DirectoryMissing = !last;
      for (; !todo.empty(); todo.pop_back()) path = Join(path, todo.back().Part);
      out.Name = path.substr(path.rfind('/') + 1);
      out.File = std::move(path);
      return 0;
    }
    if (err != 0) {
      if (last) return DosErrorFromHost(err, HostOp::Other);
      return FailedOnTheWay(err, path, todo, out);
    }
    if (step.Own) out.Entry = step.Part;
    if (!last && Sys.fstat(fd, &st) != 0) {
      err = errno;
      Sys.close(fd);
      return FailedOnTheWay(err, path, todo, out);
    }
    if (S_ISLNK(st.st_mode)) {
      // The link itself, held, so that its owner and its text are one link's.
      if (last) {
        fd = Sys.openat(at, step.Part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
        if (fd < 0) return DosErrorFromHost(errno, HostOp::Other);
        if (Sys.fstat(fd, &st) != 0) {
          HostResult failed = DosErrorFromHost(errno, HostOp::Other);
          Sys.close(fd);
          return failed;
        }
        if (!S_ISLNK(st.st_mode)) {
          // Swapped since the look: walked again, as a link's step counts,
          // so that a name swapped back and forth cannot hold the run.
          Sys.close(fd);
          ++links;
          todo.push_back(std::move(step));
          continue;
        }
      }
      std::string text;
      code = links >= MaxLinks ? Failure(DosError::PathNotFound, "too many levels of links")
                               : LinkText(fd, st, path, step.Own && links == 0, text);
      Sys.close(fd);
      if (code != 0) return code;
      if (step.Own) out.Link = true;
      ++links;
      if (text[0] == '/') {
        if (HostResult failed = fromRoot(); failed != 0) return failed;
      } else if (dir.empty()) {
        dir = ".";
      }
      std::size_t before = todo.size();
      PushComponents(text, false, todo);
      if (todo.size() == before) todo.push_back({".", false, false});
      continue;
    }
    if (last) {
      out.Name = std::move(step.Part);
      out.File = std::move(path);
      out.Exists = true;
      out.Status = st;
      return 0;
    }
    if (!S_ISDIR(st.st_mode)) {
      Sys.close(fd);
      return FailedOnTheWay(ENOTDIR, path, todo, out);
    }
    out.Dir.Reset(fd);
    dir = std::move(path);
  }
}

HostResult RefuseNoFile(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return 0;
  // The null device reads as empty and takes every write, as DOS's NUL.
  if (S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) return 0;
  if (S_ISDIR(st.st_mode)) return RefuseForWriting(true, false);
  const char* kind = S_ISFIFO(st.st_mode)   ? "a FIFO"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                     : S_ISCHR(st.st_mode)  ? "a character device"
                     : S_ISBLK(st.st_mode)  ? "a block device"
                                            : "something else";
  return Failure(DosError::AccessDenied, std::string("it is ") + kind + ", not a file");
}

HostResult RefuseOtherHardLinks(const struct stat& st) {
  if (st.st_nlink <= 1 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) || RunUser() != 0) return 0;
  static const int guarded = Sys.protected_hardlinks();
  if (guarded > 0) return 0;
  return Failure(DosError::AccessDenied, std::string("it has other hard links, and ") + OtherLinksReason);
}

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

std::string NotAFileReason(std::string_view dosName) {
  Resolved file;
  HostResult code = Resolve(SplitName(dosName), file);
  if (file.Entry.empty()) return {};
  if (code != 0) return code.Reason();
  if (!file.Exists) return "it is a link to " + file.File + ", which is missing";
  if (S_ISDIR(file.Status.st_mode)) return file.Link ? "it is a link to a directory" : "it is a directory";
  return RefuseNoFile(file.Status).Reason();
}

HostResult NewFileMode(mode_t& mode, struct stat* from) {
  mode_t game = 0;
  bool found = false;
  if (from != nullptr) *from = {};
  // Only a regular file reached under the rules lends its bits: never a
  // device, nor a file behind a link the run would refuse.
  for (std::string_view source : NewFileModeSources) {
    if (source.empty()) continue;
    Resolved file;
    HostResult code = Resolve(SplitName(source), file);
    // A disk that fails is the run's failure; a link the run refuses lends
    // nothing.
    if (code != 0 && code != DosError::AccessDenied && code != DosError::PathNotFound && code != DosError::FileNotFound)
      return code;
    if (code == 0 && file.Exists && S_ISREG(file.Status.st_mode)) {
      game = file.Status.st_mode;
      if (from != nullptr) *from = file.Status;
      found = true;
      break;
    }
  }
  if (!found) {
    mode_t mask = Sys.umask(0);
    Sys.umask(mask);
    game = 0666 & ~mask;
  }
  mode = S_IRUSR | S_IWUSR | (game & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH));
  return 0;
}

void RemoveOwn(int dir, const std::string& name, const struct stat* made) {
  struct stat there;
  if (made != nullptr && Sys.fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && !SameFile(*made, there))
    return;
  Sys.unlinkat(dir, name.c_str(), 0);
}

}  // namespace Host
