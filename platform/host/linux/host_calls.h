// Every system call of the Linux host layer goes through this one table of
// named rows: files, directories, the standard streams, the terminal's bell,
// the clock, the wait, the signal handlers, the lock, the ids of the
// process, the links and the end of the process. A
// test swaps a row by name (makes its Nth call fail) and puts the table
// back from RealSys.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include "platform/host/host_call.h"

// Offsets and sizes of files past 2 GiB, and times past 2038, on a 32-bit
// system too: the build asks for them (_FILE_OFFSET_BITS, _TIME_BITS).
static_assert(sizeof(off_t) == 8, "the host layer needs 64-bit file offsets");
static_assert(sizeof(time_t) == 8, "the host layer needs a 64-bit time");

namespace Host {

struct HostCalls {
  SysCall<int(const char* path, int flags, mode_t mode)> open;
  SysCall<int(int fd)> close;
  SysCall<ssize_t(int fd, void* buf, size_t count, off_t offset)> pread;
  SysCall<ssize_t(int fd, const void* buf, size_t count, off_t offset)> pwrite;
  SysCall<ssize_t(int fd, const void* buf, size_t count)> write;
  SysCall<int(int fd, struct stat* st)> fstat;
  SysCall<int(const char* path, struct stat* st)> stat;
  SysCall<int(const char* path, struct stat* st)> lstat;
  SysCall<int(int fd)> fsync;
  SysCall<int(int fd, off_t length)> ftruncate;
  SysCall<int(const char* from, const char* to)> rename;
  SysCall<int(const char* path)> unlink;
  SysCall<int(int fd, uid_t owner, gid_t group)> fchown;
  SysCall<int(int fd, mode_t mode)> fchmod;
  SysCall<int(int fd, int operation)> flock;
  SysCall<int(int fd, int command)> fcntl;
  SysCall<char*(char* buffer, size_t size)> getcwd;
  // The process's ids as the kernel gave them at its start, without a call.
  SysCall<unsigned long(unsigned long type)> getauxval;
  // Whether the process may write any file: the capability CAP_DAC_OVERRIDE.
  SysCall<int(void* header, void* data)> capget;
  SysCall<int(size_t count, const gid_t* groups)> setgroups;
  SysCall<int(gid_t real, gid_t effective, gid_t saved)> setresgid;
  SysCall<int(uid_t real, uid_t effective, uid_t saved)> setresuid;
  // Directory entries into a buffer, as the kernel gives them; 0 at the end.
  SysCall<ssize_t(int fd, void* buffer, size_t length)> getdents64;
  SysCall<ssize_t(const char* path, char* buffer, size_t size)> readlink;
  // A link's text through a handle of the link itself (O_PATH), so that the
  // link whose owner was checked is the one that is read.
  SysCall<ssize_t(int fd, const char* path, char* buffer, size_t size)> readlinkat;
  // The file creation mask: set, and put back at once, to learn it.
  SysCall<mode_t(mode_t mask)> umask;
  SysCall<char*(const char* path, char* resolved)> realpath;
  SysCall<int(clockid_t clock, struct timespec* now)> clock_gettime;
  SysCall<struct tm*(const time_t* time, struct tm* local)> localtime_r;
  SysCall<int(const struct timespec* wait, struct timespec* left)> nanosleep;
  SysCall<int(int signal, const struct sigaction* action, struct sigaction* old)> sigaction;
  SysCall<void(int status)> _exit;
};

extern HostCalls Sys;
// The host's own calls, for putting the table back.
extern const HostCalls RealSys;

// Calls visit.template operator()<&HostCalls::row>() for every row, for code
// that treats the rows alike (the fault tests' counting wrapper).
template <typename Visit>
void ForEachHostCall(Visit&& visit) {
  visit.template operator()<&HostCalls::open>();
  visit.template operator()<&HostCalls::close>();
  visit.template operator()<&HostCalls::pread>();
  visit.template operator()<&HostCalls::pwrite>();
  visit.template operator()<&HostCalls::write>();
  visit.template operator()<&HostCalls::fstat>();
  visit.template operator()<&HostCalls::stat>();
  visit.template operator()<&HostCalls::lstat>();
  visit.template operator()<&HostCalls::fsync>();
  visit.template operator()<&HostCalls::ftruncate>();
  visit.template operator()<&HostCalls::rename>();
  visit.template operator()<&HostCalls::unlink>();
  visit.template operator()<&HostCalls::fchown>();
  visit.template operator()<&HostCalls::fchmod>();
  visit.template operator()<&HostCalls::flock>();
  visit.template operator()<&HostCalls::fcntl>();
  visit.template operator()<&HostCalls::getcwd>();
  visit.template operator()<&HostCalls::getauxval>();
  visit.template operator()<&HostCalls::capget>();
  visit.template operator()<&HostCalls::setgroups>();
  visit.template operator()<&HostCalls::setresgid>();
  visit.template operator()<&HostCalls::setresuid>();
  visit.template operator()<&HostCalls::getdents64>();
  visit.template operator()<&HostCalls::readlink>();
  visit.template operator()<&HostCalls::readlinkat>();
  visit.template operator()<&HostCalls::umask>();
  visit.template operator()<&HostCalls::realpath>();
  visit.template operator()<&HostCalls::clock_gettime>();
  visit.template operator()<&HostCalls::localtime_r>();
  visit.template operator()<&HostCalls::nanosleep>();
  visit.template operator()<&HostCalls::sigaction>();
  visit.template operator()<&HostCalls::_exit>();
}

}  // namespace Host
