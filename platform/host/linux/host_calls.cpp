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
int StatCall(const char* path, struct stat* st) { return ::stat(path, st); }
int FstatCall(int fd, struct stat* st) { return ::fstat(fd, st); }
int LstatCall(const char* path, struct stat* st) { return ::lstat(path, st); }
int FcntlCall(int fd, int command) { return ::fcntl(fd, command); }
int CapgetCall(void* header, void* data) { return static_cast<int>(::syscall(SYS_capget, header, data)); }
int SigactionCall(int signal, const struct sigaction* action, struct sigaction* old) {
  return ::sigaction(signal, action, old);
}
}  // namespace

const HostCalls RealSys = {
    .open = {"open", OpenCall},
    .close = {"close", ::close},
    .pread = {"pread", ::pread},
    .pwrite = {"pwrite", ::pwrite},
    .write = {"write", ::write},
    .fstat = {"fstat", FstatCall},
    .stat = {"stat", StatCall},
    .lstat = {"lstat", LstatCall},
    .fsync = {"fsync", ::fsync},
    .ftruncate = {"ftruncate", ::ftruncate},
    .rename = {"rename", ::rename},
    .unlink = {"unlink", ::unlink},
    .fchown = {"fchown", ::fchown},
    .fchmod = {"fchmod", ::fchmod},
    .flock = {"flock", ::flock},
    .fcntl = {"fcntl", FcntlCall},
    .getcwd = {"getcwd", ::getcwd},
    .getauxval = {"getauxval", ::getauxval},
    .capget = {"capget", CapgetCall},
    .setgroups = {"setgroups", ::setgroups},
    .setresgid = {"setresgid", ::setresgid},
    .setresuid = {"setresuid", ::setresuid},
    .getdents64 = {"getdents64", ::getdents64},
    .readlink = {"readlink", ::readlink},
    .readlinkat = {"readlinkat", ::readlinkat},
    .umask = {"umask", ::umask},
    .realpath = {"realpath", ::realpath},
    .clock_gettime = {"clock_gettime", ::clock_gettime},
    .localtime_r = {"localtime_r", ::localtime_r},
    .nanosleep = {"nanosleep", ::nanosleep},
    .sigaction = {"sigaction", SigactionCall},
    ._exit = {"_exit", ::_exit},
};
HostCalls Sys = RealSys;

}  // namespace Host
