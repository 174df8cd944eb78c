// Every system call of the host layer goes through this one table, so that a
// test can swap a call out (make the Nth one fail) and put it back.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

// Offsets and sizes of files past 2 GiB, and times past 2038, on a 32-bit
// system too: the build asks for them (_FILE_OFFSET_BITS, _TIME_BITS).
static_assert(sizeof(off_t) == 8, "the host layer needs 64-bit file offsets");
static_assert(sizeof(time_t) == 8, "the host layer needs a 64-bit time");

struct HostCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*close)(int fd);
  ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buf, size_t count, off_t offset);
  ssize_t (*write)(int fd, const void* buf, size_t count);
  int (*fstat)(int fd, struct stat* st);
  int (*stat)(const char* path, struct stat* st);
  int (*fsync)(int fd);
  int (*ftruncate)(int fd, off_t length);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  // Directory entries into a buffer, as the kernel gives them; 0 at the end.
  ssize_t (*getdents64)(int fd, void* buffer, size_t length);
};

extern HostCalls Sys;
// The host's own calls, for putting the table back.
extern const HostCalls RealSys;
