// Console streams, clock, speaker, signals and the process on a POSIX host.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/command_line.h"
#include "platform/dos_error.h"
#include "platform/host.h"
#include "platform/posix/host_calls.h"
#include "platform/run_time.h"

namespace {

// The handler only sets the flag, as little else is allowed inside a signal handler; CheckBreak
// finds it at the next console write or file operation.
void OnBreak(int) { BreakFlag = 1; }

struct sigaction SavedInt, SavedTerm, SavedHup, SavedPipe;

}  // namespace

namespace Host {

const std::string_view LineEnd = "\n";

uint8_t WriteStandardOutput(const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // One call may take only part of the text: of 300 bytes with 200 taken, the next call gets the
    // last 100.
    ssize_t n = Sys.write(1, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromHost(errno, HostOp::Write);
    }
    // A write that takes nothing ends as a failure, since trying again could loop forever.
    if (n == 0) return DosError::DiskWriteError;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

uint8_t CloseStandardOutput() {
  // A standard output that is closed already (EBADF) is no failure.
  if (Sys.close(1) != 0 && errno != EINTR && errno != EBADF) return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

void WriteStandardError(std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(2, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

DosDateTime LocalClock() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  DosDateTime t;
  t.Year = static_cast<uint16_t>(local.tm_year + 1900);
  t.Month = static_cast<uint16_t>(local.tm_mon + 1);
  t.Day = static_cast<uint16_t>(local.tm_mday);
  t.DayOfWeek = static_cast<uint16_t>(local.tm_wday);
  t.Hour = static_cast<uint16_t>(local.tm_hour);
  t.Minute = static_cast<uint16_t>(local.tm_min);
  // A leap second comes as 60 and is given as 59.
  t.Second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  // 987654321 nanoseconds become 98 hundredths.
  t.Hundredths = static_cast<uint16_t>(now.tv_nsec / 10000000);
  return t;
}

// The speaker is the terminal's bell, never standard output.
void Bell() {
  int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;
  char bell = 7;
  ssize_t ignored = ::write(tty, &bell, 1);
  (void)ignored;
  ::close(tty);
}

void Sleep(uint16_t milliseconds) {
  timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // A handled signal ends nanosleep early even under SA_RESTART; the time left is then in wait,
  // and the loop sleeps that too.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

std::string CommandTail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
    // The last word is added whole, so the tail may still be longer than the limit and the caller
    // has to cut it.
    if (tail.size() >= MaxCommandTail) break;
  }
  return tail;
}

std::string ProgramPath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink ends the path with no zero byte, so the length has to come from its result.
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  // A relative argv0 is resolved against the current directory, so this must run before the
  // program enters another one.
  if (argv0 != nullptr && realpath(argv0, buffer) != nullptr) return buffer;
  return argv0 != nullptr ? argv0 : "";
}

void InstallBreakHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  // Interrupted reads and writes resume, so a break does not show up as a failed operation.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &SavedInt);
  sigaction(SIGTERM, &action, &SavedTerm);
  sigaction(SIGHUP, &action, &SavedHup);
  // A closed pipe is a failed console write, not the end of the process.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &SavedPipe);
}

void RestoreBreakHandlers() {
  sigaction(SIGINT, &SavedInt, nullptr);
  sigaction(SIGTERM, &SavedTerm, nullptr);
  sigaction(SIGHUP, &SavedHup, nullptr);
  sigaction(SIGPIPE, &SavedPipe, nullptr);
}

// _exit runs no atexit routines and flushes no stdio buffers; whatever must still happen has to be
// done before.
void ExitProcess(uint8_t status) { _exit(status); }

}  // namespace Host
