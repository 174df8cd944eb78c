#include "platform/host/linux/host_calls.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/auxv.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace Host {

namespace {
// open is variadic and stat names a struct too: plain functions stand in.
int OpenCall(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int OpenatCall(int dir, const char* path, int flags, mode_t mode) { return ::openat(dir, path, flags, mode); }
int StatCall(const char* path, struct stat* st) { return ::stat(path, st); }
int FstatCall(int fd, struct stat* st) { return ::fstat(fd, st); }
int CapgetCall(void* header, void* data) { return static_cast<int>(::syscall(SYS_capget, header, data)); }
int SigactionCall(int signal, const struct sigaction* action, struct sigaction* old) {
  return ::sigaction(signal, action, old);
}
// A process that may not read the setting is not guarded by it as far as it
// can tell.
int ProtectedHardlinksCall() {
  int fd = ::open("/proc/sys/fs/protected_hardlinks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char c = 0;
  ssize_t n = ::read(fd, &c, 1);
  ::close(fd);
  return n == 1 && c >= '0' && c <= '9' ? c - '0' : -1;
}
}  // namespace

MORALFIX_HOST_CALLS_DEFINED(MORALFIX_LINUX_HOST_CALLS)

}  // namespace Host
