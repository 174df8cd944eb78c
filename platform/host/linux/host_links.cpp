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

// As many links in a chain as the kernel follows (MAXSYMLINKS).
constexpr int MaxLinks = 40;

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir == "/") return "/" + std::string(name);
  return dir + "/" + std::string(name);
}

// The components of a path onto the stack of those still to walk, the first
// on top; "." and empty ones are no step.
void PushComponents(std::string_view path, std::vector<std::string>& todo) {
  std::size_t end = path.size();
  while (end > 0) {
    std::size_t slash = path.rfind('/', end - 1);
    std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view part = path.substr(begin, end - begin);
    if (!part.empty() && part != ".") todo.emplace_back(part);
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

// A link's text, read through a handle of the link itself, so that the link
// whose owner was checked is the very one whose text is read; a link swapped
// in between cannot slip through.
HostResult LinkText(int fd, const struct stat& st, const std::string& at, bool named, std::string& text) {
  if (!MayFollowLinkOf(st.st_uid)) {
    // The name's own link needs no path in the line; a link on its way does.
    std::string link = named ? "the link" : "the link " + at;
    return Failure(DosError::AccessDenied, link + " belongs to " + UserName(st.st_uid) +
                                               ", not to the run's user, the game directory's owner or root");
  }
  char buffer[PATH_MAX];
  ssize_t n = Sys.readlinkat(fd, "", buffer, sizeof buffer);
  if (n < 0) return DosErrorFromHost(errno, HostOp::Other);
  if (n == 0 || static_cast<std::size_t>(n) >= sizeof buffer)
    return Failure(DosError::PathNotFound, "the link's text is empty or too long");
  text.assign(buffer, static_cast<std::size_t>(n));
  return 0;
}

// The mode bits of an existing game file, looked up as the program names it.
HostResult ModeOf(std::string_view dosName, bool& found, mode_t& mode) {
  HostPath path;
  struct stat st;
  HostResult code = ExistingPath(SplitName(dosName), path, &st);
  found = code == 0 && !path.empty();
  if (found) mode = st.st_mode;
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

HostResult Resolve(std::string_view path, bool followLast, Resolved& out) {
  out = Resolved{};
  std::vector<std::string> todo;
  std::string dir;  // the walk's directory as text; empty for the current one
  auto fromRoot = [&]() -> HostResult {
    int root = Sys.open("/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (root < 0) return DosErrorFromHost(errno, HostOp::Other);
    out.Dir.Reset(root);
    dir = "/";
    return 0;
  };
  if (!path.empty() && path[0] == '/') {
    if (HostResult code = fromRoot(); code != 0) return code;
  }
  PushComponents(path, todo);
  if (todo.empty()) todo.emplace_back(".");
  bool named = path.find('/') == std::string_view::npos;  // the first step is the name's own entry
  for (int links = 0;;) {
    std::string part = std::move(todo.back());
    todo.pop_back();
    bool last = todo.empty();
    std::string at = Join(dir, part);
    int fd = Sys.openat(out.Dir.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
      int err = errno;
      if (err == ENOENT) {
        out.DirectoryMissing = !last;
        for (; !todo.empty(); todo.pop_back()) at = Join(at, todo.back());
        out.Name = at.substr(at.rfind('/') + 1);
        out.File = std::move(at);
        return 0;
      }
      NoteHostFile(at);
      return DosErrorFromHost(err, HostOp::Other);
    }
    struct stat st;
    if (Sys.fstat(fd, &st) != 0) {
      HostResult code = DosErrorFromHost(errno, HostOp::Other);
      Sys.close(fd);
      return code;
    }
    if (S_ISLNK(st.st_mode) && (!last || followLast)) {
      std::string text;
      HostResult code = links == MaxLinks ? Failure(DosError::PathNotFound, "too many levels of links")
                                          : LinkText(fd, st, at, named && links == 0, text);
      Sys.close(fd);
      if (code != 0) return code;
      ++links;
      if (text[0] == '/') {
        if (HostResult code = fromRoot(); code != 0) return code;
      } else if (dir.empty()) {
        dir = ".";
      }
      std::size_t before = todo.size();
      PushComponents(text, todo);
      if (todo.size() == before) todo.emplace_back(".");
      continue;
    }
    named = false;
    if (last) {
      Sys.close(fd);
      out.Name = std::move(part);
      out.File = std::move(at);
      out.Exists = true;
      out.Status = st;
      return 0;
    }
    if (!S_ISDIR(st.st_mode)) {
      Sys.close(fd);
      NoteHostFile(at);
      return DosErrorFromHost(ENOTDIR, HostOp::Other);
    }
    out.Dir.Reset(fd);
    dir = std::move(at);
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
  if (st.st_nlink <= 1 || !S_ISREG(st.st_mode) || RunUser() != 0) return 0;
  static const int guarded = Sys.protected_hardlinks();
  if (guarded > 0) return 0;
  return Failure(DosError::AccessDenied,
                 "it has other hard links, and the kernel does not keep them to files their maker may write");
}

HostResult OpenEntry(const char* path, int flags, bool openedBefore, int& fd) {
  flags |= O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  // A plain name in the current directory costs one look at its kind before
  // the open, and a name opened before as a file none: under O_NONBLOCK a
  // FIFO put in its place since opens without a wait, and the handle's kind
  // is checked after. Only a path or a link (ELOOP under O_NOFOLLOW) costs a
  // walk.
  if (std::strchr(path, '/') == nullptr) {
    struct stat st;
    if (!openedBefore && Sys.fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode) &&
        !S_ISDIR(st.st_mode)) {
      if (HostResult code = RefuseNoFile(st); code != 0) return code;
    }
    fd = Sys.open(path, flags, 0);
    if (fd >= 0 || (errno != ELOOP && errno != ENXIO)) return 0;
  }
  Resolved file;
  if (HostResult code = Resolve(path, true, file); code != 0) return code;
  if (!file.Exists) {
    fd = -1;
    errno = ENOENT;
    return 0;
  }
  // The kind before the open, so that none can wait.
  if (HostResult code = RefuseNoFile(file.Status); code != 0 && !S_ISDIR(file.Status.st_mode)) return code;
  fd = Sys.openat(file.Dir.Get(), file.Name.c_str(), flags, 0);
  return 0;
}

HostResult FindGameFile(const HostName& name, GameFile& file) {
  file = GameFile{};
  if (HostResult code = ExistingPath(name, file.Entry, &file.Target.Status, false); code != 0) return code;
  if (file.Entry.empty()) {
    // Missing: the name itself, in the directory its path leads to.
    if (!name.HasDir()) {
      file.Target.Name.assign(name.Full.View());
      file.Target.File.assign(name.Full.View());
      return 0;
    }
    return Resolve(name.Full.View(), true, file.Target);
  }
  file.Link = S_ISLNK(file.Target.Status.st_mode);
  if (!file.Link && !name.HasDir()) {
    file.Target.Name.assign(file.Entry.View());
    file.Target.File.assign(file.Entry.View());
    file.Target.Exists = true;
    return 0;
  }
  return Resolve(file.Entry.View(), true, file.Target);
}

std::string NotAFileReason(std::string_view dosName) {
  GameFile file;
  HostName name = SplitName(dosName);
  HostResult code = FindGameFile(name, file);
  NoteHostFile({});
  if (file.Entry.empty()) return {};
  if (code != 0) return LastFailure.Reason;
  if (!file.Exists()) return "it is a link to " + file.File() + ", which is missing";
  if (S_ISDIR(file.Status().st_mode)) return file.Link ? "it is a link to a directory" : "it is a directory";
  if (RefuseNoFile(file.Status()) != 0) return LastFailure.Reason;
  return {};
}

HostResult NewFileMode(mode_t& mode) {
  bool found = false;
  mode_t game = 0;
  if (HostResult code = ModeOf("PLANETS.VT", found, game); code != 0) return code;
  if (!found) {
    if (HostResult code = ModeOf("USERS.VT", found, game); code != 0) return code;
  }
  if (!found) {
    mode_t mask = Sys.umask(0);
    Sys.umask(mask);
    game = 0666 & ~mask;
  }
  // ModeOf looked names up: the file a failure names is the caller's.
  NoteHostFile({});
  mode = S_IRUSR | S_IWUSR | (game & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH));
  return 0;
}

}  // namespace Host
