// Game files behind symbolic links (data kept on another disk): a link is
// followed to the end of its chain, and only when it belongs to the run's
// user, the game directory's owner or root; what the program creates or
// replaces through a link is made at the link's target, and the link stays.
// The rule holds for every component of a path, the directory links inside a
// link's text or inside a name that a data file gives too: a path with a
// directory or a link is walked one component at a time through directory
// handles, so that what was checked is what is opened.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/host/linux/host_names.h"

namespace Host {

// A directory held open for a walk, or the current one (AT_FDCWD); closed
// when it goes.
class DirHandle {
 public:
  DirHandle() = default;
  DirHandle(const DirHandle&) = delete;
  DirHandle& operator=(const DirHandle&) = delete;
  DirHandle(DirHandle&& other) noexcept : Fd(other.Fd) { other.Fd = AT_FDCWD; }
  DirHandle& operator=(DirHandle&& other) noexcept;
  ~DirHandle() { Reset(AT_FDCWD); }
  void Reset(int fd);
  int Get() const { return Fd; }

 private:
  int Fd = AT_FDCWD;
};

// What a host path leads to: the directory its last component stands in,
// held open, and that component (Name), with the path as text for messages
// (File). Exists and Status tell of the entry itself (a link when the last
// link was not to be followed). Where a directory of the path is missing (a
// link's target on a disk that is not mounted), DirectoryMissing is set,
// and nothing may be made there.
struct Resolved {
  DirHandle Dir;
  std::string Name;
  std::string File;
  bool DirectoryMissing = false;
  bool Exists = false;
  struct stat Status {};
};

// Walks a host path one component at a time from the current directory (or
// the root), following each directory link, and with followLast the links
// of the last component, only where it may be followed. 5 for a link that may
// not be (its path and owner noted), 3 for a loop or a component of the path
// that is no directory.
HostResult Resolve(std::string_view path, bool followLast, Resolved& out);

// Opens an entry as open() would (flags without O_CREAT), a link at the file
// it leads to and only where it may be followed. A host failure gives -1 in
// fd and errno, for the caller's own account of it; a refused link, or
// something other than a file in its place, a code. Nothing that is no file
// is opened by a call that could wait (a FIFO's writer, a terminal's line).
// openedBefore: the path was opened as a file before in this run.
HostResult OpenEntry(const char* path, int flags, bool openedBefore, int& fd);

// What a game file's name stands for: its entry in the directory (Entry,
// empty when there is none), whether that is a link, and the file that
// opening or creating the name reaches (Target: the entry, the end of the
// link's chain, or the name itself when there is no entry), with its status
// when it exists.
struct GameFile {
  HostPath Entry;
  bool Link = false;
  Resolved Target;
  bool Exists() const { return Target.Exists; }
  const struct stat& Status() const { return Target.Status; }
  const std::string& File() const { return Target.File; }
};
HostResult FindGameFile(const HostName& name, GameFile& file);

// 5, with what stands there as the reason, for anything but a regular file
// or the null device; else 0.
HostResult RefuseNoFile(const struct stat& st);

// Where the kernel does not guard hard links (fs.protected_hardlinks 0, or
// unknown) and the run is root: 5 for a file with other links than its name,
// which anyone who may write the game directory could have linked to a file
// of root's. Else 0.
HostResult RefuseOtherHardLinks(const struct stat& st);

// The mode of a file the program creates: read and write for its owner, and
// the group's and others' read and write bits of the game's planet file,
// else of its user file, else of 0666 less the umask, so that whoever may
// write the game's files may write it.
HostResult NewFileMode(mode_t& mode);

}  // namespace Host
