// Runs in one game directory take turns: a lock on the directory itself
// (flock), which leaves no file there, held until the process ends.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/native.h"
#include "platform/host/host_common.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_lock.h"

namespace Host {

namespace {
constexpr uint32_t StepMilliseconds = 50;

// The directory's handle for the lock, opened first of all.
int DirectoryHandle = -1;

bool Held = false;

// The time a wait has taken, by the clock: a reading that fails counts as
// one step.
struct WaitClock {
  int64_t Waited = 0, Last = 0;
  bool Read = false;
  void Tick() {
    timespec now;
    if (Sys.clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
      Waited += StepMilliseconds;
      return;
    }
    int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    if (Read && ms > Last) Waited += ms - Last;
    Last = ms;
    Read = true;
  }
};

// Network file systems that have no locks say so in one of these ways.
bool CannotLock(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == EINVAL; }
}  // namespace

// The first handle that the process opens takes the lowest free number: a
// closed standard stream's. The directory's handle for the lock is opened
// first, again and again until it lies above the standard streams, so that
// each closed one holds a handle of the directory, which takes no writes
// (EBADF), and no file that the run opens later can take its place.
void GuardStandardStreams() {
  for (int tries = 0; tries < 4; ++tries) {
    int fd = Sys.open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    bool directory = fd >= 0;
    // A directory that may not be read: the lock will say so.
    if (!directory) fd = Sys.open("/dev/null", O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) return;
    if (fd > 2) {
      if (directory) DirectoryHandle = fd;
      else Sys.close(fd);
      return;
    }
  }
}

HostResult EnterDirectory(const char* path) {
  if (Sys.chdir(path) == 0) return 0;
  // A directory that cannot be entered is refused (5) or else missing (3),
  // whatever the kernel says of it (a disk that fails, a loop of links), in
  // the kernel's own words: the statuses that a batch file tests after -C.
  HostResult code = DosErrorFromHost(errno, HostOp::Other, true);
  if (code == DosError::AccessDenied) return code;
  return Failure(DosError::PathNotFound, code.Reason());
}

HostResult LockCurrentDirectory(uint32_t waitMilliseconds, bool& locked) {
  locked = false;
  // Open for as long as the process lives: closing it would let go of the
  // lock.
  int fd = DirectoryHandle >= 0 ? DirectoryHandle : Sys.open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  DirectoryHandle = -1;
  if (fd < 0) return DosErrorFromHost(errno, HostOp::Other);
  // The wait is measured by the clock from the first refusal, so that
  // calls cut short, however often, neither end it early nor make it
  // longer.
  WaitClock clock;
  for (;;) {
    if (Sys.flock(fd, LOCK_EX | LOCK_NB) == 0) {
      locked = Held = true;
      return 0;
    }
    int err = errno;
    if (CannotLock(err) || BreakFlag != 0) break;
    if (err != EWOULDBLOCK && err != EINTR) {
      Sys.close(fd);
      return DosErrorFromHost(err, HostOp::Other);
    }
    clock.Tick();
    if (clock.Waited >= static_cast<int64_t>(waitMilliseconds)) {
      Sys.close(fd);
      // A door launcher's shared lock keeps a run out while a node plays;
      // a call that was cut short till the end of the wait says so instead.
      if (err == EINTR)
        return Failure(DosError::AccessDenied, DosErrorFromHost(err, HostOp::Other).Reason() + " (tried for " +
                                                   WaitText(waitMilliseconds) + ")");
      return Failure(DosError::AccessDenied, "another run or a node has held it for " + WaitText(waitMilliseconds));
    }
    // A call cut short is tried again after a step, as a held lock is: a
    // signal that comes again and again does not keep the run busy.
    timespec step{0, static_cast<long>(StepMilliseconds) * 1000000L};
    Sys.nanosleep(&step, nullptr);
  }
  Sys.close(fd);
  return 0;
}

bool HoldsDirectoryLock() { return Held; }

std::string CurrentDirectoryName() {
  char buffer[PATH_MAX];
  if (Sys.getcwd(buffer, sizeof buffer) == nullptr) return ".";
  return buffer;
}

}  // namespace Host
