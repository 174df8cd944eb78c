// Every system call of the Linux host layer goes through this one table of
// named rows: files, directories, the standard streams, the terminal's bell,
// the clock, the wait, the signal handlers, the lock, the ids of the
// process, the links and the end of the process. A test swaps a row by name
// (makes its Nth call fail) and puts the table back from RealSys.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <time.h>

#include "platform/host/host_call.h"

// Offsets and sizes of files past 2 GiB, and times past 2038, on a 32-bit
// system too: the build asks for them (_FILE_OFFSET_BITS, _TIME_BITS).
static_assert(sizeof(off_t) == 8, "the host layer needs 64-bit file offsets");
static_assert(sizeof(time_t) == 8, "the host layer needs a 64-bit time");

// The table, one row a line: X(name, what a failed call returns, the
// function, its type). The struct of rows, the host's own calls and the
// visit of every row are all made from this list, so that no row escapes
// the fault tests. The name is the row's in the tests too.
#define MORALFIX_LINUX_HOST_CALLS(X)                                                                      \
  X(open, -1, OpenCall, int(const char* path, int flags, mode_t mode))                                    \
  /* A game file's path is walked one component at a time, each opened in the directory handle before. */ \
  X(openat, -1, OpenatCall, int(int dir, const char* path, int flags, mode_t mode))                       \
  X(fstatat, -1, ::fstatat, int(int dir, const char* path, struct stat* st, int flags))                   \
  X(unlinkat, -1, ::unlinkat, int(int dir, const char* path, int flags))                                  \
  X(renameat, -1, ::renameat, int(int fromDir, const char* from, int toDir, const char* to))              \
  X(close, -1, ::close, int(int fd))                                                                      \
  X(pread, -1, ::pread, ssize_t(int fd, void* buf, size_t count, off_t offset))                           \
  X(pwrite, -1, ::pwrite, ssize_t(int fd, const void* buf, size_t count, off_t offset))                   \
  X(write, -1, ::write, ssize_t(int fd, const void* buf, size_t count))                                   \
  X(fstat, -1, FstatCall, int(int fd, struct stat* st))                                                   \
  X(stat, -1, StatCall, int(const char* path, struct stat* st))                                           \
  X(fsync, -1, ::fsync, int(int fd))                                                                      \
  X(ftruncate, -1, ::ftruncate, int(int fd, off_t length))                                                \
  X(fchown, -1, ::fchown, int(int fd, uid_t owner, gid_t group))                                          \
  X(fchmod, -1, ::fchmod, int(int fd, mode_t mode))                                                       \
  /* Which file system a file is on, where a disk that keeps no modes refuses to change them. */          \
  X(fstatfs, -1, ::fstatfs, int(int fd, struct statfs* info))                                             \
  X(flock, -1, ::flock, int(int fd, int operation))                                                       \
  X(getcwd, nullptr, ::getcwd, char*(char* buffer, size_t size))                                          \
  X(faccessat, -1, ::faccessat, int(int dir, const char* path, int mode, int flags))                      \
  X(chdir, -1, ::chdir, int(const char* path))                                                            \
  /* The process's ids as the kernel gave them at its start, without a call. */                           \
  X(getauxval, -1, ::getauxval, unsigned long(unsigned long type))                                        \
  /* Whether the process may write any file: the capability CAP_DAC_OVERRIDE. */                          \
  X(capget, -1, CapgetCall, int(void* header, void* data))                                                \
  X(setgroups, -1, ::setgroups, int(size_t count, const gid_t* groups))                                   \
  X(setresgid, -1, ::setresgid, int(gid_t real, gid_t effective, gid_t saved))                            \
  X(setresuid, -1, ::setresuid, int(uid_t real, uid_t effective, uid_t saved))                            \
  /* Directory entries into a buffer, as the kernel gives them; 0 at the end. */                          \
  X(getdents64, -1, ::getdents64, ssize_t(int fd, void* buffer, size_t length))                           \
  X(readlink, -1, ::readlink, ssize_t(const char* path, char* buffer, size_t size))                       \
  /* A link's text through a handle of the link itself (O_PATH), so that the */                           \
  /* link whose owner was checked is the one that is read. */                                             \
  X(readlinkat, -1, ::readlinkat, ssize_t(int fd, const char* path, char* buffer, size_t size))           \
  /* The file creation mask: set, and put back at once, to learn it. */                                   \
  X(umask, -1, ::umask, mode_t(mode_t mask))                                                              \
  /* The kernel's guard of hard links (fs.protected_hardlinks): 1 on, 0 off, -1 unknown. */               \
  X(protected_hardlinks, -1, ProtectedHardlinksCall, int())                                               \
  X(realpath, nullptr, ::realpath, char*(const char* path, char* resolved))                               \
  X(clock_gettime, -1, ::clock_gettime, int(clockid_t clock, timespec * now))                             \
  X(localtime_r, nullptr, ::localtime_r, struct tm*(const time_t* time, struct tm* local))                \
  X(nanosleep, -1, ::nanosleep, int(const struct timespec* wait, struct timespec* left))                  \
  X(sigaction, -1, SigactionCall, int(int signal, const struct sigaction* action, struct sigaction* old)) \
  /* The signals the process holds back: a starter's mask is inherited across exec. */                    \
  X(sigprocmask, -1, ::sigprocmask, int(int how, const sigset_t* set, sigset_t* old))                     \
  X(_exit, CannotFail{}, ::_exit, void(int status))

namespace Host {

MORALFIX_HOST_CALL_TABLE(MORALFIX_LINUX_HOST_CALLS)

}  // namespace Host
