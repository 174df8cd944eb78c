// Console streams, clock, speaker, signals and the process on a Linux host.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/host/dos_error.h"
#include "platform/host/host.h"
#include "platform/host/host_common.h"
#include "platform/host/native.h"
#include "platform/host/linux/host_calls.h"
#include "platform/host/linux/host_retry.h"

namespace Host {

namespace {

void OnBreak(int) { BreakFlag = 1; }

HostResult WriteAll(int fd, const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t n = Retried([&] { return Sys.write(fd, bytes + done, count - done); });
    if (n < 0) {
      // A closed stream has a stand-in that takes no writes.
      if (errno == EBADF)
        return Failure(DosError::DiskWriteError, fd == 1 ? "standard output is closed" : "the stream is closed");
      return DosErrorFromHost(errno, HostOp::Write);
    }
    if (n == 0) return Failure(DosError::DiskWriteError, "nothing was written");
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// DOS's first day, for a clock that cannot be read: a Tuesday.
DosDateTime FirstDosDay() {
  DosDateTime t;
  t.Year = 1980;
  t.Month = 1;
  t.Day = 1;
  t.DayOfWeek = 2;
  return t;
}

}  // namespace

const std::string_view LineEnd = "\n";

HostResult WriteStandardOutput(const char* bytes, std::size_t count) { return WriteAll(1, bytes, count); }

HostResult CloseStandardOutput() {
  if (Sys.close(1) != 0 && errno != EINTR && errno != EBADF) return DosErrorFromHost(errno, HostOp::Write);
  return 0;
}

// Nothing is left to tell of a failure to write the error line itself.
void WriteStandardError(std::string_view text) { static_cast<void>(WriteAll(2, text.data(), text.size())); }

// systemd gives a service's standard error the journal's stream and names
// it "DEVICE:INODE" in JOURNAL_STREAM; a stream that merely inherited the
// variable is another file.
bool StandardErrorIsJournal() {
  const char* named = std::getenv("JOURNAL_STREAM");
  if (named == nullptr) return false;
  char* end = nullptr;
  unsigned long long device = std::strtoull(named, &end, 10);
  if (end == named || *end != ':') return false;
  const char* inodeText = end + 1;
  unsigned long long inode = std::strtoull(inodeText, &end, 10);
  if (end == inodeText || *end != '\0') return false;
  struct stat st;
  return Sys.fstat(2, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

DosDateTime LocalClock() {
  timespec now;
  tm local;
  if (Sys.clock_gettime(CLOCK_REALTIME, &now) != 0 || Sys.localtime_r(&now.tv_sec, &local) == nullptr)
    return FirstDosDay();
  DosDateTime t;
  t.Year = static_cast<uint16_t>(local.tm_year + 1900);
  t.Month = static_cast<uint16_t>(local.tm_mon + 1);
  t.Day = static_cast<uint16_t>(local.tm_mday);
  t.DayOfWeek = static_cast<uint16_t>(local.tm_wday);
  t.Hour = static_cast<uint16_t>(local.tm_hour);
  t.Minute = static_cast<uint16_t>(local.tm_min);
  t.Second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  t.Hundredths = static_cast<uint16_t>(now.tv_nsec / 10000000);
  return t;
}

// The speaker is the terminal's bell, never standard output; the tone's
// time is waited either way.
void Tone(uint16_t, uint16_t milliseconds) {
  int tty = Sys.open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
  if (tty >= 0) {
    char bell = 7;
    (void)Sys.write(tty, &bell, 1);
    Sys.close(tty);
  }
  Sleep(milliseconds);
}

// A break cuts the wait short (the signal wakes it), so that the run can end.
void Sleep(uint16_t milliseconds) {
  timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (BreakFlag == 0 && Sys.nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

std::string CommandTail(int argc, char** argv, int skip) {
  std::string tail;
  for (int i = 1 + skip; i < argc; ++i) {
    if (i > 1 + skip) tail += ' ';
    tail += argv[i];
    if (tail.size() >= MaxCommandTail) break;
  }
  return tail;
}

// The kernel's own record of the running program; where it has none, the
// path that started it, made absolute.
std::string ProgramPath(const char* argv0) {
  char buffer[PATH_MAX];
  ssize_t n = Sys.readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
  if (argv0 != nullptr && Sys.realpath(argv0, buffer) != nullptr) return buffer;
  return argv0 != nullptr ? argv0 : "";
}

namespace {

// The signals that end a run as a break: Ctrl-C and a closed terminal,
// and what a job-control tool, a scheduler or a limit sends to end a job
// (kill, timeout, systemd, a CPU-time limit, a batch system's warning, a
// UPS's power-fail notice). Every other signal keeps the system's action:
// SIGKILL and SIGSTOP cannot be caught, SIGQUIT asks for a core.
constexpr int BreakSignals[] = {SIGINT,    SIGHUP,  SIGTERM, SIGXCPU, SIGALRM,
                                SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGPWR};

// A hangup or an interrupt that the starter ignored (nohup, a background
// job of a shell without job control) stays ignored, as POSIX has it; a
// termination is a break whatever the starter did.
bool KeptIgnored(int signal) {
  if (signal != SIGINT && signal != SIGHUP) return false;
  struct sigaction inherited = {};
  return Sys.sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN;
}

void Ignore(int signal) {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  Sys.sigaction(signal, &ignore, nullptr);
}

}  // namespace

void InstallBreakHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigset_t breaks;
  sigemptyset(&breaks);
  for (int signal : BreakSignals) {
    sigaddset(&breaks, signal);
    if (!KeptIgnored(signal)) Sys.sigaction(signal, &action, nullptr);
  }
  // The mask is inherited across exec: a break that the starter blocked
  // (a wrapper, a supervisor that blocks signals around its fork) is
  // delivered all the same. One that stays ignored stays so unblocked.
  Sys.sigprocmask(SIG_UNBLOCK, &breaks, nullptr);
  IgnoreBrokenPipe();
}

// A closed pipe is a failed console write, not the end of the process; so
// is a write past the file-size limit (EFBIG): the run ends with 101, its
// line and no temporary file left, where SIGXFSZ would kill it.
void IgnoreBrokenPipe() {
  Ignore(SIGPIPE);
  Ignore(SIGXFSZ);
}

void ExitProcess(uint8_t status) {
  Sys._exit(status);
  __builtin_unreachable();
}

}  // namespace Host
