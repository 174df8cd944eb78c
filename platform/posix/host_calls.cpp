/*
 * Binds the slots of the host layer's call table to system calls, with Sys starting as a copy of
 * RealSys.
 */
#include "platform/posix/host_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace {
// ::open is variadic, so its address does not fit the table's three-argument pointer; this wrapper
// does.
int OpenCall(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int StatCall(const char* path, struct stat* st) { return ::stat(path, st); }
int FstatCall(int fd, struct stat* st) { return ::fstat(fd, st); }
ssize_t GetdentsCall(int fd, void* buffer, size_t length) { return ::getdents64(fd, buffer, length); }
}  // namespace

const HostCalls RealSys = {OpenCall, ::close, ::pread,     ::pwrite, ::write,  FstatCall,
                           StatCall, ::fsync, ::ftruncate, ::rename, ::unlink, GetdentsCall};
HostCalls Sys = RealSys;
