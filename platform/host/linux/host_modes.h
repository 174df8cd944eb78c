// Owners and modes onto a file the run made, where the disk keeps them; a
// disk that keeps none (FAT, exFAT, NTFS, a share of Windows', and what FUSE
// serves of them) may refuse to be told, and the run goes on without them.
#pragma once

#include <sys/stat.h>

#include "platform/host/dos_error.h"

namespace Host {

// Gives the run's own new file (open on fd) the mode; `like` is the game's
// file whose bits it takes, if there is one. A refusal (ENOSYS, EOPNOTSUPP,
// EPERM) is borne where the disk shows that it keeps no modes: by its type,
// or by the file's mode already being the one asked or the one of `like`,
// which the disk gives every file. Anywhere else (an LSM's refusal, a
// unit's filter of calls) it is the failure.
HostResult GiveMode(int fd, mode_t mode, const struct stat* like);

// Gives the new file the owner and group of `like`: where the owner may not
// be given (a run that is not root), the group alone, where it is one of the
// run's; a group it may not give is left too. A disk that keeps no owners
// may refuse either, as GiveMode says.
HostResult GiveOwner(int fd, const struct stat& like);

}  // namespace Host
