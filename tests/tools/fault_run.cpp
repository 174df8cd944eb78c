// fault-run: moralfix with one host call made to fail, or the process killed
// at that call, for the fault tests. Every system call of the host layer goes
// through the table in platform/posix/host_calls.h; this program puts a
// counting wrapper around each one.
//
//   fault-run STATEFILE fail|kill|count N [door switches...]
//
// STATEFILE receives, as the run goes, the number of host calls made, whether
// the fault fired and the name of the call it hit; it is shared memory, so it
// holds even when the process is killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fixer/morale_run.h"
#include "fixer/startup.h"
#include "platform/posix/host_calls.h"
#include "platform/run_time.h"
#include "tools/fault_state.h"

namespace {

FaultState* State;
enum class Mode { Fail, Kill, Count } RunMode;
unsigned long Target;

// True when this call is the one to fail.
bool Hit(const char* kind) {
  unsigned long n = ++State->Calls;
  if (RunMode == Mode::Count || n != Target) return false;
  State->Fired = 1;
  std::strncpy(State->Kind, kind, sizeof State->Kind - 1);
  if (RunMode == Mode::Kill) raise(SIGKILL);
  errno = EIO;
  return true;
}

int Open(const char* p, int f, mode_t m) { return Hit("open") ? -1 : RealSys.open(p, f, m); }
int Close(int fd) { return Hit("close") ? -1 : RealSys.close(fd); }
ssize_t Pread(int fd, void* b, size_t n, off_t o) { return Hit("pread") ? -1 : RealSys.pread(fd, b, n, o); }
ssize_t Pwrite(int fd, const void* b, size_t n, off_t o) { return Hit("pwrite") ? -1 : RealSys.pwrite(fd, b, n, o); }
ssize_t Write(int fd, const void* b, size_t n) { return Hit("write") ? -1 : RealSys.write(fd, b, n); }
int Fstat(int fd, struct stat* st) { return Hit("fstat") ? -1 : RealSys.fstat(fd, st); }
int Stat(const char* p, struct stat* st) { return Hit("stat") ? -1 : RealSys.stat(p, st); }
int Fsync(int fd) { return Hit("fsync") ? -1 : RealSys.fsync(fd); }
int Ftruncate(int fd, off_t n) { return Hit("ftruncate") ? -1 : RealSys.ftruncate(fd, n); }
int Rename(const char* a, const char* b) { return Hit("rename") ? -1 : RealSys.rename(a, b); }
int Unlink(const char* p) { return Hit("unlink") ? -1 : RealSys.unlink(p); }
ssize_t Getdents(int fd, void* b, size_t n) { return Hit("getdents64") ? -1 : RealSys.getdents64(fd, b, n); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fault-run STATEFILE fail|kill|count N [switches...]\n");
    return 64;
  }
  int fd = open(argv[1], O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, sizeof(FaultState)) != 0) return 65;
  void* shared = mmap(nullptr, sizeof(FaultState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (shared == MAP_FAILED) return 66;
  close(fd);
  State = static_cast<FaultState*>(shared);
  RunMode = std::strcmp(argv[2], "fail") == 0   ? Mode::Fail
            : std::strcmp(argv[2], "kill") == 0 ? Mode::Kill
                                                : Mode::Count;
  Target = std::strtoul(argv[3], nullptr, 10);

  Sys = {Open, Close, Pread, Pwrite, Write, Fstat, Stat, Fsync, Ftruncate, Rename, Unlink, Getdents};

  std::vector<char*> args{argv[0]};
  for (int i = 4; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  StartRunTime(static_cast<int>(args.size() - 1), args.data());
  RunStartUp();
  MoraleRun();
}
