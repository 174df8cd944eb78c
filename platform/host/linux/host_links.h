// The one way from a DOS name to a game file. A name is walked one
// component at a time through directory handles from the game directory,
// each component of the DOS name found regardless of case (folders too),
// each link followed only when it belongs to the run's user, the game
// directory's owner or root, and its text walked the same way, so that what
// was checked is what is opened. What the walk ends on is one object: the
// directory the file stands in, held open, the file's host name there, and
// what stands under it; what the program creates or replaces through a link
// is made at the link's target, and the link stays.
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

// What a name leads to: the directory its last component stands in, held
// open, and that component's host name (Name: as spelled there, or as the
// program spells it where nothing stands), with the path as text for
// messages (File). Exists and Status tell of the entry itself, the end of a
// link's chain. Entry is the DOS name's own last entry as spelled in its
// directory, and Link whether that entry is a link. Where a directory of the
// path is missing (a link's target on a disk that is not mounted),
// DirectoryMissing is set, and nothing may be made there. A walk that fails
// at a folder on the way says where in its reason, and File is then the
// whole path it was walking.
struct Resolved {
  DirHandle Dir;
  std::string Name;
  std::string File;
  std::string Entry;
  bool Link = false;
  bool DirectoryMissing = false;
  bool Exists = false;
  struct stat Status {};
};

// Walks a DOS name from the game directory, following the links of its
// last component too. 5 for a link that may not be followed (its path and
// owner in the reason), 3 for a loop or a component that is no directory.
// A plain name starts from the spelling its record holds, unless it is to
// be looked up afresh (a directory search reads the directory each time).
HostResult Resolve(const DosPath& name, Resolved& out, bool afresh = false);

// 5, with what stands there as the reason, for anything but a regular file
// or the null device; else 0.
HostResult RefuseNoFile(const struct stat& st);

// Where the kernel does not guard hard links (fs.protected_hardlinks 0, or
// unknown) and the run is root: 5 for a file or a symbolic link with other
// links than its name, which anyone who may write the game directory could
// have linked to a file or a link of root's. Else 0.
HostResult RefuseOtherHardLinks(const struct stat& st);

// Whether the process may write every file (root, or CAP_DAC_OVERRIDE): it
// then makes every refusal itself, on the handle; a process that may not is
// refused by the kernel (EACCES, 5).
bool MayWriteAnything();

// The mode of a file the program creates: read and write for its owner, and
// the group's and others' read and write bits of the first of the game's
// files named in NewFileModeSources that is a regular file reached under the
// link rule, else of 0666 less the umask, so that whoever may write the
// game's files may write it.
// The file whose bits it takes comes back in `source` (all zero where none
// was found).
HostResult NewFileMode(mode_t& mode, struct stat* source = nullptr);

// Whether two looks saw the same file (its device and inode).
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the name from dir, under which the run made the file `made`,
// unless it now holds another file: never what another program put in its
// place. Where either cannot be looked at (made is null where the run's file
// could not be), the name is taken for the run's own: no new file of the
// run's is left.
void RemoveOwn(int dir, const std::string& name, const struct stat* made);

}  // namespace Host
