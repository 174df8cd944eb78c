#include "platform/host/linux/host_links.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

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

// One link of a chain, read through a handle of the link itself, so that the
// link whose owner is checked is the very one whose text is read; a link
// swapped in between cannot slip through. `next` is empty at the end of the
// chain: an entry that is no link, or none at all.
uint8_t NextInChain(const std::string& at, std::string& next) {
  next.clear();
  int fd = Sys.open(at.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return errno == ENOENT ? 0 : DosErrorFromHost(errno, HostOp::Other);
  struct stat st;
  uint8_t code = 0;
  if (Sys.fstat(fd, &st) != 0) {
    code = DosErrorFromHost(errno, HostOp::Other);
  } else if (S_ISLNK(st.st_mode)) {
    if (!MayFollowLinkOf(st.st_uid)) {
      code = Failure(DosError::AccessDenied, "the link belongs to " + UserName(st.st_uid) +
                                                 ", not to the run's user, the game directory's owner or root");
    } else {
      char text[PATH_MAX];
      ssize_t n = Sys.readlinkat(fd, "", text, sizeof text);
      if (n < 0) {
        code = DosErrorFromHost(errno, HostOp::Other);
      } else if (n == 0 || static_cast<std::size_t>(n) >= sizeof text) {
        code = Failure(DosError::PathNotFound, "the link's text is empty or too long");
      } else {
        next.assign(text, static_cast<std::size_t>(n));
        if (next[0] != '/') next = DirectoryOf(at) + "/" + next;
      }
    }
  }
  Sys.close(fd);
  return code;
}

// The mode bits of an existing game file, looked up as the program names it.
uint8_t ModeOf(std::string_view dosName, bool& found, mode_t& mode) {
  HostPath path;
  struct stat st;
  uint8_t code = ExistingPath(SplitName(dosName), path, &st);
  found = code == 0 && !path.empty();
  if (found) mode = st.st_mode;
  return code;
}

}  // namespace

uint8_t FollowLinks(const char* linkPath, std::string& file) {
  file = linkPath;
  for (int links = 0;; ++links) {
    std::string next;
    if (uint8_t code = NextInChain(file, next); code != 0) return code;
    if (next.empty()) return 0;
    if (links == MaxLinks) return Failure(DosError::PathNotFound, "too many levels of links");
    file = std::move(next);
  }
}

uint8_t OpenEntry(const char* path, int flags, int& fd) {
  // A plain file opens at once; only a link (ELOOP under O_NOFOLLOW) costs
  // more calls.
  fd = Sys.open(path, flags | O_NOFOLLOW, 0);
  if (fd >= 0 || errno != ELOOP) return 0;
  std::string file;
  if (uint8_t code = FollowLinks(path, file); code != 0) return code;
  fd = Sys.open(file.c_str(), flags | O_NOFOLLOW, 0);
  return 0;
}

uint8_t FindGameFile(const HostName& name, GameFile& file) {
  file = GameFile{};
  if (uint8_t code = ExistingPath(name, file.Entry, &file.Status, false); code != 0) return code;
  if (file.Entry.empty()) {
    file.File.assign(name.Full.View());
    return 0;
  }
  file.Link = S_ISLNK(file.Status.st_mode);
  if (!file.Link) {
    file.File.assign(file.Entry.View());
    file.Exists = true;
    return 0;
  }
  if (uint8_t code = FollowLinks(file.Entry.c_str(), file.File); code != 0) return code;
  if (Sys.lstat(file.File.c_str(), &file.Status) == 0) {
    file.Exists = true;
    return 0;
  }
  if (errno == ENOENT) return 0;
  // A directory on the way that is a file: the path is not there.
  return DosErrorFromHost(errno, HostOp::Other);
}

std::string NotAFileReason(std::string_view dosName) {
  GameFile file;
  HostName name = SplitName(dosName);
  uint8_t code = FindGameFile(name, file);
  NoteHostFile({});
  if (file.Entry.empty()) return {};
  if (code != 0) return LastFailure.Reason;
  if (!file.Exists) return "it is a link to " + file.File + ", which is missing";
  if (S_ISDIR(file.Status.st_mode)) return file.Link ? "it is a link to a directory" : "it is a directory";
  return {};
}

uint8_t NewFileMode(mode_t& mode) {
  bool found = false;
  mode_t game = 0;
  if (uint8_t code = ModeOf("PLANETS.VT", found, game); code != 0) return code;
  if (!found) {
    if (uint8_t code = ModeOf("USERS.VT", found, game); code != 0) return code;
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
