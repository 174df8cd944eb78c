#include "platform/host/linux/host_modes.h"

#include <sys/statfs.h>
#include <sys/types.h>

#include <cerrno>

#include "platform/host/dos_error.h"
#include "platform/host/linux/host_calls.h"

namespace Host {

namespace {

// The file systems that keep no owners or modes of their own, as statfs
// names them. FUSE serves many, some that keep modes: it tells by the
// file's mode alone.
bool KeepsNoModes(long type) {
  switch (static_cast<unsigned long>(type)) {
    case 0x4d44:      // FAT (MSDOS_SUPER_MAGIC)
    case 0x2011BAB0:  // exFAT
    case 0x5346544e:  // NTFS
    case 0x7366746e:  // ntfs3
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
      return true;
    default: return false;
  }
}

bool Refusal(int err) { return err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP || err == EPERM; }

// Whether a refused change of the file open on fd may be borne: the disk is
// of a kind that keeps none, or the file already shows what was asked, or
// what `same` says the disk gives every file.
template <typename Same>
bool Bearable(int fd, Same same) {
  struct statfs disk;
  if (Sys.fstatfs(fd, &disk) == 0 && KeepsNoModes(static_cast<long>(disk.f_type))) return true;
  struct stat st;
  return Sys.fstat(fd, &st) == 0 && same(st);
}

}  // namespace

HostResult GiveMode(int fd, mode_t mode, const struct stat* like) {
  if (Sys.fchmod(fd, mode) == 0) return 0;
  int err = errno;
  if (Refusal(err) && Bearable(fd, [&](const struct stat& st) {
        mode_t bits = st.st_mode & 07777;
        return bits == mode || (like != nullptr && bits == (like->st_mode & 07777));
      }))
    return 0;
  return DosErrorFromHost(err, HostOp::Other);
}

HostResult GiveOwner(int fd, const struct stat& like) {
  auto sameOwner = [&](const struct stat& st) { return st.st_uid == like.st_uid && st.st_gid == like.st_gid; };
  if (Sys.fchown(fd, like.st_uid, like.st_gid) == 0) return 0;
  int err = errno;
  if (err == EPERM) {
    if (Sys.fchown(fd, static_cast<uid_t>(-1), like.st_gid) == 0) return 0;
    err = errno;
    if (err == EPERM) return 0;
  }
  if (Refusal(err) && Bearable(fd, sameOwner)) return 0;
  return DosErrorFromHost(err, HostOp::Other);
}

}  // namespace Host
